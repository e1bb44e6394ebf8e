// Oruma.SCR end to end: the real program headless in a fresh root, ended as by a key press.

#include <chrono>
#include <fstream>
#include <sstream>

#include "layer/process.h"
#include "oruma_fixture.h"
#include "settings_file.h"
#include "win/files.h"
#include "win/mapping.h"
#include "win/process.h"

namespace {

class OrumaSaverRun : public OrumaTest {
 protected:
  void SetUp() override {
    OrumaTest::SetUp();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SAVERS_SCREEN", "320x240", 1);
    setenv("SAVERS_SEED", "4242", 1);
  }
  void TearDown() override {
    for (const char* v : {"SAVERS_SCREEN", "SAVERS_RUN_MS", "SAVERS_SEED", "SAVERS_CAPTURE"}) unsetenv(v);
    OrumaTest::TearDown();
  }

  // Runs the saver; returns its exit code and sets elapsedMs.
  DWORD Run(const std::string& args, int runMs, long* elapsedMs = nullptr) {
    setenv("SAVERS_RUN_MS", std::to_string(runMs).c_str(), 1);
    std::string line = layer::QuoteArgument(ORUMA_PROGRAM) + " " + args;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, dir().c_str(), &si, &pi));
    if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "Oruma.SCR did not end";
      TerminateProcess(pi.hProcess, 99);
      WaitForSingleObject(pi.hProcess, 10000);
    }
    if (elapsedMs != nullptr)
      *elapsedMs = static_cast<long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    DWORD code = 999;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    layer::ResetRegistryForTesting();  // read what the saver wrote
    return code;
  }

  std::string Export(const std::string& key) {
    const auto file = dir() / ("export" + std::to_string(++exports_) + ".reg");
    // Through the shell: single quotes keep the backslashes.
    const std::string line =
        std::string("'") + REG_PROGRAM + "' export '" + key + "' '" + file.string() + "' > /dev/null";
    EXPECT_EQ(std::system(line.c_str()), 0);
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  int exports_ = 0;

  // The lines of one key's section in an export.
  static std::string Section(const std::string& text, const std::string& key) {
    const std::string head = "[" + key + "]";
    const auto at = text.find(head + "\n");
    if (at == std::string::npos) return {};
    const auto end = text.find("\n[", at + head.size());
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
};

constexpr char SaverKey[] = "HKEY_CURRENT_USER\\Control Panel\\Screen Saver.Oruma";

TEST_F(OrumaSaverRun, RunsBothThreadsEndsWithinTheJoinsAndLeavesTheRegistryAsDesigned) {
  long elapsed = 0;
  ASSERT_EQ(Run("/s", 1500, &elapsed), 0u);
  // Start-up, the run, and both joins of at most 2 s each.
  EXPECT_LT(elapsed, 1500 + 4000 + 5000);

  const std::string text = Export(SaverKey);
  EXPECT_NE(Section(text, SaverKey).find("\"Active\"=\"[R] Saved Sound Settings\""), std::string::npos);
  const struct {
    const char* module;
    const char* seconds;
    const char* shifted;
    const char* effect;
  } presets[] = {
      {"Bezier", "0f,00", "01", "05,00"}, {"Cyclic", "0f,00", "01", "05,00"},  {"Pattern", "14,00", "01", "05,00"},
      {"Plasma", "0f,00", "01", "05,00"}, {"Polygon", "0c,00", "00", "05,00"}, {"Sphere", "0f,00", "01", "05,00"},
      {"Stain", "05,00", "01", "05,00"},  {"Star", "14,00", "00", "00,00"},    {"Vortex", "0f,00", "01", "05,00"}};
  for (const auto& p : presets) {
    const std::string set = std::string(SaverKey) + "\\Saved\\[D] " + p.module;
    const std::string palette = Section(text, set + "\\Palette");
    ASSERT_FALSE(palette.empty()) << set;
    EXPECT_NE(palette.find(std::string("\"Seconds\"=hex:") + p.seconds + "\n"), std::string::npos) << set;
    EXPECT_NE(palette.find(std::string("\"Shifted\"=hex:") + p.shifted + ",00,00,00\n"), std::string::npos) << set;
    EXPECT_NE(palette.find(std::string("\"AllEffect\"=hex:") + p.effect + "\n"), std::string::npos) << set;
    EXPECT_NE(palette.find("\"Event\"=hex:d0,07\n"), std::string::npos) << set;
    EXPECT_NE(palette.find("\"RedRampDecay\"=hex:50,00\n"), std::string::npos) << set;
    EXPECT_NE(palette.find("\"BlueScaleHi\"=hex:46,00,00,00\n"), std::string::npos) << set;
    const std::string general = Section(text, set);
    EXPECT_NE(general.find("\"Priority\"=hex:40,00,00,00\n"), std::string::npos) << set;
    EXPECT_NE(general.find("\"ShowInfo\"=hex:01,00,00,00\n"), std::string::npos) << set;
    EXPECT_FALSE(Section(text, set + "\\Modules\\" + p.module).empty()) << set;
    for (const char* other : ModuleNames) {
      if (std::string(other) == p.module) continue;
      EXPECT_TRUE(Section(text, set + "\\Modules\\" + other).empty()) << set;
    }
  }
  const std::string sound = std::string(SaverKey) + "\\Saved\\[R] Saved Sound Settings";
  EXPECT_FALSE(Section(text, sound + "\\Modules\\Random").empty());
  EXPECT_NE(Section(text, sound + "\\Palette").find("\"Seconds\"=hex:10,00\n"), std::string::npos);
  EXPECT_NE(Section(text, sound).find("\"ShowInfo\"=hex:01,00,00,00\n"), std::string::npos);
  EXPECT_EQ(text.find("Testing Current Settings"), std::string::npos);

  EXPECT_NE(Export("HKEY_CURRENT_USER\\Software\\Oruma").find("\"Current Version\"=dword:00030000"), std::string::npos);
}

TEST_F(OrumaSaverRun, ASettingsFileOnTheCommandLineIsShownAndUndone) {
  ApplyDefaults();
  LoadModules();
  WriteSaverValue("Active", "[D] Star");
  // A file holding the Stain module and a palette.
  std::string body;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto record = [&](const std::string& key, const std::string& name, std::uint32_t value) {
    u32(static_cast<std::uint32_t>(key.size() + 1));
    body += key + '\0';
    u32(static_cast<std::uint32_t>(name.size() + 1));
    body += name + '\0';
    u32(REG_BINARY);
    u32(4);
    u32(value);
  };
  record("Modules\\Stain", "Control0", 3);
  record("", "ShowName", 1);
  {
    std::ofstream out(dir() / "Calm.ORU", std::ios::binary);
    const std::uint32_t magic = SettingsFileMagic;
    out.write(reinterpret_cast<const char*>(&magic), 4);
    out << body;
  }
  layer::ResetRegistryForTesting();
  ASSERT_EQ(Run("/S " + layer::QuoteArgument((dir() / "Calm.ORU").string()), 1200), 0u);
  char active[260];
  ASSERT_TRUE(ReadSaverValue("Active", active, sizeof active));
  EXPECT_STREQ(active, "[D] Star");
  EXPECT_FALSE(KeyExists(SetPath(TestingSetName)));
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, "Software\\Oruma", "Current Version"), 0x00030000u);
}

TEST_F(OrumaSaverRun, ABlockOfAnotherLayoutStopsTheSaverBeforeItsWindow) {
  HANDLE mine = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, SoundBlockSize, SoundBlockName);
  ASSERT_NE(mine, nullptr);
  auto* b = static_cast<SharedSoundBlock*>(MapViewOfFile(mine, FILE_MAP_ALL_ACCESS, 0, 0, SoundBlockSize));
  Set(b, blockSize, SoundBlockSize);
  Set(b, layoutVersion, 2);
  setenv("SAVERS_CAPTURE", (dir() / "none.png").c_str(), 1);
  long elapsed = 0;
  Run("/s", 5000, &elapsed);
  EXPECT_LT(elapsed, 5000);  // ended at once, not after the run time
  EXPECT_EQ(Get(b, mismatchCode), 2);
  EXPECT_EQ(Get(b, saverError), 1);
  EXPECT_FALSE(std::filesystem::exists(dir() / "none.png"));
  UnmapViewOfFile(b);
  CloseHandle(mine);
}

}  // namespace
