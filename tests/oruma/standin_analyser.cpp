// A stand-in for the companion analyser, for tests: it registers its path and version, maps
// the shared sound block as the analyser does, keeps analyserRunning set while it runs,
// writes sound levels, band levels, its version and three CD text lines, and owns a top-level
// window of class "QwAurvoxClassName" that ends on WM_CLOSE.
//
//   STANDIN_LEVEL=N   left and right level (default 50; full scale 100, unit 100)
//   STANDIN_LOG=file  its command line and WM_CLOSE are logged there
//   STANDIN_LIFE_MS=N it closes its own window after N ms (so a copy a test cannot reach ends)
//   STANDIN_START_MS=N it says it runs only N ms after its window is up (a slow start)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/sound_link.h"
#include "win/files.h"
#include "win/mapping.h"
#include "win/process.h"
#include "win/registry.h"
#include "win/system.h"
#include "win/user.h"

namespace {

SharedSoundBlock* Block = nullptr;
int Serial = 1;

void Log(const std::string& line) {
  if (const char* path = std::getenv("STANDIN_LOG")) {
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
  }
}

void Register() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Aurvox", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                   static_cast<DWORD>(std::strlen(path) + 1));
    RegCloseKey(key);
  }
  const DWORD version = 0x00020003;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Aurvox", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    RegSetValueExA(key, "Current Version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&version), sizeof version);
    RegCloseKey(key);
  }
}

void WriteLevels() {
  const char* env = std::getenv("STANDIN_LEVEL");
  const float level = env != nullptr ? static_cast<float>(std::atof(env)) : 50.0f;
  Set(Block, leftLevel, level);
  Set(Block, rightLevel, level);
  Set(Block, volumeFullScale, 100.0f);
  Set(Block, levelUnit, 100);
  Set(Block, bandFullScale, 100.0f);
  for (int band = 0; band < 16; ++band) {
    SetBandLevel(Block, 0, band, static_cast<float>(band * 5));
    SetBandLevel(Block, 1, band, static_cast<float>(band * 5));
  }
}

void WriteInfo() {
  SetText(Block, infoLine1, ("Track " + std::to_string(Serial)).c_str());
  SetText(Block, infoLine2, "Stand-in Artist");
  SetText(Block, infoLine3, "Stand-in Title");
  Set(Block, infoSerial, Serial);
}

LRESULT CALLBACK AnalyserProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TIMER:
      if (wParam == 2) {
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
      }
      ++Serial;
      WriteLevels();
      WriteInfo();
      return 0;
    case WM_CLOSE: Log("WM_CLOSE"); break;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int main() {
  Log(std::string("started ") + GetCommandLineA());
  Register();
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, SoundBlockSize, SoundBlockName);
  if (mapping == nullptr) return 1;
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  Block = static_cast<SharedSoundBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, SoundBlockSize));
  if (Block == nullptr) return 1;
  if (!existed) {
    Set(Block, blockSize, SoundBlockSize);
    Set(Block, layoutVersion, SoundLayoutVersion);
  }
  Set(Block, analyserMajor, 2);
  Set(Block, analyserMinor, 3);
  WriteLevels();
  WriteInfo();

  WNDCLASSA cls{};
  cls.lpfnWndProc = AnalyserProc;
  cls.lpszClassName = AnalyserWindowClass;
  if (!RegisterClassA(&cls)) return 1;
  HWND main = CreateWindowExA(0, AnalyserWindowClass, "Aurvox", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
  if (main == nullptr) return 1;
  ShowWindow(main, SW_SHOWNORMAL);
  SetTimer(main, 1, 500, nullptr);
  if (const char* life = std::getenv("STANDIN_LIFE_MS")) SetTimer(main, 2, static_cast<UINT>(std::atoi(life)), nullptr);
  if (const char* start = std::getenv("STANDIN_START_MS")) Sleep(static_cast<DWORD>(std::atoi(start)));
  Set(Block, analyserRunning, 1);
  Log("running");

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  Set(Block, analyserRunning, 0);
  UnmapViewOfFile(Block);
  CloseHandle(mapping);
  Log("ended");
  return 0;
}
