// main() of programs written on the window class library, on Windows: nothing of the
// platform's own to start first.

#include "run_owl_main.h"

int main(int argc, char** argv) { return owl::RunOwlMain(argc, argv, nullptr); }
