// main() of programs written on the window class library: hands the arguments to the host
// and the library, then calls the program's OwlMain.

#include <cstdio>
#include <exception>

#include "layer/end_signals.h"
#include "layer/host.h"
#include "owl/applicat.h"

int main(int argc, char** argv) {
  // The library's programs are screen savers: --help and switches they cannot follow are
  // answered on the terminal, display or not.
  if (const auto answered = layer::host::AnswerTerminalSwitches(argc, argv)) return *answered;
  layer::StartWindowProgram();
  try {
    layer::host::Init(argc, argv);
    owl::SetArguments(argc, argv);
    return OwlMain(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fatal: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "fatal: unexpected exception\n");
  }
  return 1;
}
