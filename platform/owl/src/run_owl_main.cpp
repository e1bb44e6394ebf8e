/*
 * Starts platform, library and program in that order under one try, so a throw from any of them
 * ends in exit code 1.
 */
#include "run_owl_main.h"

#include <cstdio>
#include <exception>

#include "owl/applicat.h"

namespace owl {

int RunOwlMain(int argc, char** argv, void (*prepare)(int argc, char** argv)) {
  try {
    if (prepare != nullptr) prepare(argc, argv);
    SetArguments(argc, argv);
    return OwlMain(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fatal: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "fatal: unexpected exception\n");
  }
  return 1;
}

}  // namespace owl
