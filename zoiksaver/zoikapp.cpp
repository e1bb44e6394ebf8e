#include "zoikapp.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include "win/crt.h"
#include "win/profile.h"
#include "win/system.h"

int restart = 1;
const char AppName[] = "ZoikScreenSaver";
std::FILE* ZoikStat = nullptr;

namespace {

// The whole file, or nothing when it does not open. A population is far smaller than the
// limit; a larger file is cut there and its last records are dropped as damaged.
bool ReadWholeFile(const char* name, std::string& text) {
  constexpr std::size_t kMaxBytes = 64u << 20;
  std::FILE* file = crt::fopen(name, "rb");
  if (file == nullptr) return false;
  text.clear();
  char buffer[65536];
  std::size_t got = 0;
  while (text.size() < kMaxBytes && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, std::min(got, kMaxBytes - text.size()));
  crt::fclose(file);
  return true;
}

// The log is appended to by whole entries: each goes out in one write of the buffer and is
// flushed at once, so a kill at any moment leaves the entries before it whole.
void LogEntry(const std::string& entry) {
  if (ZoikStat == nullptr) return;
  std::fputs(entry.c_str(), ZoikStat);
  std::fflush(ZoikStat);
}

std::string Count(const char* label, int value) { return label + std::to_string(value) + "\n"; }

[[noreturn]] void EndProgram(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace

void ZoikProgramStart() {
  randomize();
  MaxX = GetSystemMetrics(SM_CXSCREEN) - 1;
  MaxY = GetSystemMetrics(SM_CYSCREEN) - 1;
  ZoikStat = crt::fopen("ZoikStat.dat", "a");
}

// ---- TZoikWindow ----

TZoikWindow::TZoikWindow(TWindow* parent, const char* title, TModule* module)
    : TScrnSavWindow(parent, title, module), dc(new TWindowDC(GetHandle())) {
  std::string text;
  bool loaded = false;
  if (ReadWholeFile("Zoikling.dat", text)) {
    numDormant = numZoiks = newZoiks = dedZoiks = oldZoiks = dedInfants = 0;
    Fem = nullptr;
    std::istringstream in(text);
    // A file from which no Zoikling could be read (empty, garbage) counts as missing: else
    // its empty world would be saved back and the saver stay blank for good.
    loaded = ReadPopulation(in, zoiks, *dc) > 0;
    if (loaded) LogEntry(Count("Original Population:  ", numZoiks));
  }
  if (!loaded) {
    const int n = MaxX * MaxY / 500;
    for (int i = 0; i < n; ++i) zoiks.add(*dc);
  }
  char speed[33] = "2";
  GetProfileStringA("ZoikSaver", "Speed", "2", speed, sizeof speed);
  int value = 2;
  if (std::sscanf(speed, "%d", &value) != 1) value = 2;
  if (auto* app = dynamic_cast<TScrnSavApp*>(GetApplication())) app->SetSpeed(value);
}

void TZoikWindow::AnimateScreen() {
  if (dc == nullptr || zoiks.empty()) return;
  if (restart && numDormant == numZoiks) EndRun();
  MoveResult = StepCurrent(zoiks, *dc);
}

TZoikWindow::~TZoikWindow() {
  std::string entry = Count("Final Population:     ", numZoiks) + Count("Number New Zoiklings: ", newZoiks) +
                      Count("Number of Deaths:     ", dedZoiks) + Count("      by Old Age:     ", oldZoiks) +
                      Count("      as Infants:     ", dedInfants) + "\n";
  // Only a run whose whole (non-empty) population fell dormant restarts. A run the user
  // ended never does, even when everyone happened to be dormant at that moment: else a
  // population that falls dormant at once would swallow every key press.
  if (!restart || EndedByInput || numZoiks == 0 || numDormant != numZoiks) {
    LogEntry(entry);
    if (ZoikStat != nullptr) crt::fclose(ZoikStat);
    ZoikStat = nullptr;
    restart = 0;
  } else {
    LogEntry(entry + "Restarting Zoiklings!\n\n");
  }
  std::ostringstream out;
  WritePopulation(out, zoiks);
  std::FILE* file = crt::fopen("Zoikling.dat", "w");
  if (file == nullptr) EndProgram(2);
  const std::string text = out.str();
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (crt::fclose(file) != 0 || !written) EndProgram(2);
  delete dc;
  dc = nullptr;
}

// ---- TZoikApp ----

void TZoikApp::InitScrnSavWindow() { ScrnSavWindow = new TZoikWindow(nullptr, AppName, nullptr); }
