// main() of programs written on the window class library: hands the arguments to the host
// and the library, then calls the program's OwlMain.

#include "layer/end_signals.h"
#include "layer/host.h"
#include "run_owl_main.h"

int main(int argc, char** argv) {
  // The library's programs are screen savers: --help and switches they cannot follow are
  // answered on the terminal, display or not.
  if (const auto answered = layer::host::AnswerTerminalSwitches(argc, argv)) return *answered;
  layer::StartWindowProgram();
  return owl::RunOwlMain(argc, argv, layer::host::Init);
}
