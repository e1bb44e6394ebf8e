// main() of programs written on the window class library, on Windows: the library takes the
// arguments, then the program's OwlMain runs.

#include <cstdio>
#include <exception>

#include "owl/applicat.h"

int main(int argc, char** argv) {
  try {
    owl::SetArguments(argc, argv);
    return OwlMain(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fatal: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "fatal: unexpected exception\n");
  }
  return 1;
}
