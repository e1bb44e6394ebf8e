#pragma once
// The C run-time calls whose Windows behaviour the programs rely on. They live in namespace
// crt so that they never clash with the host's C library.

#include <cstdio>

namespace crt {

// The largest value rand returns (RAND_MAX of the Windows run-time).
inline constexpr int RandMax = 0x7fff;

// The Windows run-time generator: state = state * 214013 + 2531011, result bits 16..30.
// One state per process, shared by all threads (updated atomically).
void srand(unsigned int seed);
int rand();

// fopen of a Windows path; the mode is that of C. A file opened for writing ("w", "wb") is
// written into a temporary file and renamed into place by fclose.
std::FILE* fopen(const char* path, const char* mode);
int fclose(std::FILE* file);

}  // namespace crt
