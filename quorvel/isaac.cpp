#include "isaac.h"

#include <cstring>

namespace {

constexpr int kWords = 256;

struct IsaacState {
  std::uint32_t results[kWords];
  std::uint32_t memory[kWords];
  std::uint32_t a, b, c;
  int count;
};

// One generator per process; the simulation thread is the only one drawing while it runs, and
// the window thread seeds it only while no simulation runs.
IsaacState State;

inline std::uint32_t At(const std::uint32_t* memory, std::uint32_t x) { return memory[(x >> 2) & (kWords - 1)]; }

void IsaacStep(IsaacState& s) {
  std::uint32_t* mm = s.memory;
  std::uint32_t* r = s.results;
  std::uint32_t a = s.a;
  std::uint32_t b = s.b + (++s.c);
  auto step = [&](std::uint32_t mix, std::uint32_t*& m, std::uint32_t*& m2) {
    const std::uint32_t x = *m;
    a = (a ^ mix) + *(m2++);
    const std::uint32_t y = At(mm, x) + a + b;
    *(m++) = y;
    b = At(mm, y >> 8) + x;
    *(r++) = b;
  };
  std::uint32_t* m = mm;
  std::uint32_t* m2 = mm + kWords / 2;
  std::uint32_t* const half = mm + kWords / 2;
  while (m < half) {
    step(a << 13, m, m2);
    step(a >> 6, m, m2);
    step(a << 2, m, m2);
    step(a >> 16, m, m2);
  }
  m2 = mm;
  while (m2 < half) {
    step(a << 13, m, m2);
    step(a >> 6, m, m2);
    step(a << 2, m, m2);
    step(a >> 16, m, m2);
  }
  s.a = a;
  s.b = b;
}

inline void Mix(std::uint32_t (&v)[8]) {
  v[0] ^= v[1] << 11;
  v[3] += v[0];
  v[1] += v[2];
  v[1] ^= v[2] >> 2;
  v[4] += v[1];
  v[2] += v[3];
  v[2] ^= v[3] << 8;
  v[5] += v[2];
  v[3] += v[4];
  v[3] ^= v[4] >> 16;
  v[6] += v[3];
  v[4] += v[5];
  v[4] ^= v[5] << 10;
  v[7] += v[4];
  v[5] += v[6];
  v[5] ^= v[6] >> 4;
  v[0] += v[5];
  v[6] += v[7];
  v[6] ^= v[7] << 8;
  v[1] += v[6];
  v[7] += v[0];
  v[7] ^= v[0] >> 9;
  v[2] += v[7];
  v[0] += v[1];
}

// The reference initialisation with the flag set: the result words seed the memory in two
// passes, then one step fills the results.
void RandInit(IsaacState& s) {
  s.a = s.b = s.c = 0;
  std::uint32_t v[8];
  for (auto& w : v) w = 0x9e3779b9u;
  for (int i = 0; i < 4; ++i) Mix(v);
  for (int pass = 0; pass < 2; ++pass) {
    const std::uint32_t* source = pass == 0 ? s.results : s.memory;
    for (int i = 0; i < kWords; i += 8) {
      for (int k = 0; k < 8; ++k) v[k] += source[i + k];
      Mix(v);
      for (int k = 0; k < 8; ++k) s.memory[i + k] = v[k];
    }
  }
  IsaacStep(s);
  s.count = kWords;
}

}  // namespace

std::uint32_t CurrentSeed = 0;

void RandomSeed(std::uint32_t seed) {
  State.results[0] = seed;
  for (int i = 0; i < kWords - 1; ++i) {
    const std::uint32_t w = State.results[i];
    State.results[i + 1] = w * (w + 1);
  }
  RandInit(State);
  IsaacStep(State);
  State.count = kWords;
  CurrentSeed = seed;
}

std::uint32_t RandomNext() {
  // The reference draw: result words from the top down, a new step when they are used up.
  if (State.count-- == 0) {
    IsaacStep(State);
    State.count = kWords - 1;
  }
  return State.results[State.count];
}

void IsaacResultsForTesting(const std::uint32_t (&seedWords)[256], int extraSteps, std::uint32_t (&results)[256]) {
  IsaacState s{};
  std::memcpy(s.results, seedWords, sizeof s.results);
  RandInit(s);
  for (int i = 0; i < extraSteps; ++i) IsaacStep(s);
  std::memcpy(results, s.results, sizeof results);
}
