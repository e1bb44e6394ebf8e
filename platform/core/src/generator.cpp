// The Windows run-time generator, which the programs' seeded runs depend on draw for draw. Plain
// C++, shared by the Linux and the Windows builds.

#include <atomic>

#include "win/crt.h"

namespace crt {
namespace {

std::atomic<unsigned int> state{1};

}  // namespace

void srand(unsigned int seed) { state.store(seed, std::memory_order_relaxed); }

int rand() {
  // One atomic step per call, so that threads drawing at once each get a distinct number of
  // the one sequence.
  unsigned int current = state.load(std::memory_order_relaxed);
  unsigned int next;
  do next = current * 214013u + 2531011u;
  while (!state.compare_exchange_weak(current, next, std::memory_order_relaxed));
  return static_cast<int>((next >> 16) & 0x7fff);
}

}  // namespace crt
