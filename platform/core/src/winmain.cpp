// main() of every program written as a Windows program.

#include "win/winmain.h"

#include <cstdio>
#include <exception>
#include <string>

#include "layer/end_signals.h"
#include "layer/process.h"
#include "win/process.h"
#include "win/system.h"

// Exceptions that leave WinMain end here as a message on stderr and exit code 1. The tail is
// static and writable, because WinMain takes a non-const pointer that the program may keep.
int main() {
  layer::StartWindowProgram();
  static std::string tail = layer::CommandTail(GetCommandLineA());
  try {
    return WinMain(GetModuleHandleA(nullptr), nullptr, tail.data(), static_cast<int>(SW_SHOWDEFAULT));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fatal: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "fatal: unexpected exception\n");
  }
  return 1;
}
