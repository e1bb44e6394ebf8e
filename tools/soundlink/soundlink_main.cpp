// SoundLink: the companion sound analyser of the palette saver. It listens to what the desktop
// plays (or to a WAVE file), and writes the sound levels, 16 band levels and the media player's
// titles into the shared sound block, where the saver's sound-linked controls read them.
//
//   SoundLink                 shows the spectrum window and captures the desktop's sound
//   SoundLink /PPLAY          the same, minimised (how the saver's AutoRun starts it)
//   SoundLink /install        registers the program and its version, and ends
//   SoundLink --input FILE    plays a WAVE file ("-": standard input) instead, in real time,
//                             and ends at its end

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "analyser_block.h"
#include "capture.h"
#include "layer/automation.h"
#include "layer/process.h"
#include "spectrum_window.h"
#include "win/findwindow.h"
#include "win/registry.h"
#include "win/system.h"
#include "win/user.h"

namespace {

struct Options {
  bool install = false;
  bool minimised = false;
  std::optional<std::string> input;
};

constexpr char kUsage[] =
    "usage: SoundLink [/PPLAY] [--input FILE|-]\n"
    "       SoundLink /install\n";

bool SwitchIs(std::string_view arg, std::string_view name) {
  if (arg.size() != name.size() + 1 || (arg[0] != '/' && arg[0] != '-')) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < name.size(); ++i)
    if (lower(arg[i + 1]) != lower(name[i])) return false;
  return true;
}

// Nullopt (after a message) for a command line it does not understand.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (SwitchIs(arg, "PPLAY")) {
      o.minimised = true;
    } else if (SwitchIs(arg, "install")) {
      o.install = true;
    } else if (arg == "--input" && i + 1 < argc) {
      o.input = argv[++i];
    } else if (arg.starts_with("--input=") && arg.size() > 8) {
      o.input = std::string(arg.substr(8));
    } else {
      std::fprintf(stderr, "SoundLink: unknown argument %s\n%s", argv[i], kUsage);
      return std::nullopt;
    }
  }
  return o;
}

bool WriteValue(HKEY root, const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key;
  if (RegCreateKeyExA(root, AnalyserKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const bool ok = RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// The program's path (quoted when it holds a blank, so it starts as a command line) for the
// saver's AutoRun and the configuration, and the version the sound page checks.
bool Install() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path - 1) return false;
  const std::string command = std::strchr(path, ' ') ? layer::QuoteArgument(path) : std::string(path);
  const DWORD version = DWORD{AnalyserVersionMajor} << 16 | AnalyserVersionMinor;
  return WriteValue(HKEY_LOCAL_MACHINE, nullptr, REG_SZ, command.c_str(), static_cast<DWORD>(command.size() + 1)) &&
         WriteValue(HKEY_CURRENT_USER, "Current Version", REG_DWORD, &version, sizeof version);
}

extern "C" void OnEndSignal(int) {
  MarkAnalyserEnded();
  EndRequested = 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) return 2;
  if (options->install) {
    if (Install()) return 0;
    std::fprintf(stderr, "SoundLink: cannot write the registry\n");
    return 1;
  }
  layer::automation::RequireDisplay();
  // One analyser serves the block: a second start leaves the running one alone.
  if (FindWindowA(AnalyserWindowClass, nullptr) != nullptr) return 0;
  if (!Install()) std::fprintf(stderr, "SoundLink: cannot register the program in the registry\n");

  // Caught before the block is served, so that no end leaves analyserRunning set.
  std::signal(SIGTERM, OnEndSignal);
  std::signal(SIGINT, OnEndSignal);
  std::string error;
  std::unique_ptr<AnalyserBlock> block = AnalyserBlock::Open(&error);
  if (!block) {
    std::fprintf(stderr, "SoundLink: %s\n", error.c_str());
    return 1;
  }
  int code = 0;
  {
    Capture capture(*block, options->input);
    if (CreateSpectrumWindow(capture, options->minimised) == nullptr) {
      std::fprintf(stderr, "SoundLink: cannot open its window\n");
      code = 1;
    } else {
      capture.Start();
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      if (capture.Failed()) code = 1;
    }
  }
  block.reset();
  return code;
}
