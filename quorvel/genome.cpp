// Drawing, mutating and crossing genes. The order of draws is fixed, so that a seed
// reproduces a population.

#include "biot.h"
#include "isaac.h"

namespace {

inline bool Negative(std::uint32_t draw) { return (draw & 0x80000000u) != 0; }
inline std::uint8_t LowByte(std::uint32_t draw) { return static_cast<std::uint8_t>(draw & 0xff); }

// A dx or dy: 2..10, made negative by the next draw.
std::int8_t DrawLength() {
  int v = static_cast<int>(RandomNext() % 9u) + 2;
  if (Negative(RandomNext())) v = -v;
  return static_cast<std::int8_t>(v);
}

// Mutates when the draw's low 10 bits are below the chance (out of 1024).
bool Mutates(int chance) { return static_cast<int>(RandomNext() & 1023u) < chance; }

}  // namespace

void RandomizeSegmentGene(SegmentGene& g) {
  g.dx = DrawLength();
  g.dy = DrawLength();
  for (auto& colour : g.colours) {
    // Green comes out 9 times in 25, every other colour 4 times.
    std::uint32_t c = RandomNext() % 5u;
    if (c != 0) c = RandomNext() % 5u;
    colour = static_cast<std::uint8_t>(c);
  }
  g.period = LowByte(RandomNext());
  g.flags = LowByte(RandomNext());
}

void MutateSegmentGene(SegmentGene& g, int chance) {
  if (Mutates(chance)) g.dx = DrawLength();
  if (Mutates(chance)) g.dy = DrawLength();
  for (auto& colour : g.colours) {
    if (Mutates(chance)) colour = static_cast<std::uint8_t>(RandomNext() % 5u);
  }
  if (Mutates(chance)) g.period = LowByte(RandomNext());
  if (Mutates(chance)) g.flags = static_cast<std::uint8_t>(~g.flags);
}

void RandomizeBodyGenes(BodyGenes& g) {
  for (auto& b : g.b) b = LowByte(RandomNext());
  for (auto& m : g.armMask) m = LowByte(RandomNext());
  g.angle = static_cast<std::int16_t>(RandomNext() % 360u);
  g.b[9] = static_cast<std::uint8_t>(RandomNext() % 6u + 1);
}

void MutateBodyGenes(BodyGenes& g, int chance) {
  for (int i = 0; i <= 8; ++i) {
    if (Mutates(chance)) g.b[i] = LowByte(RandomNext());
  }
  for (auto& m : g.armMask) {
    if (Mutates(chance)) m = LowByte(RandomNext());
  }
  if (Mutates(chance)) g.b[10] = static_cast<std::uint8_t>(g.b[10] + (Negative(RandomNext()) ? -1 : 1));
  if (Mutates(chance)) g.b[9] = static_cast<std::uint8_t>(RandomNext() % 6u + 1);
  if (Mutates(chance)) g.angle = static_cast<std::int16_t>(RandomNext() % 360u);
}

void CrossBodyGenes(BodyGenes& g, const BodyGenes& mate) {
  for (int i = 0; i <= 10; ++i) {
    if (RandomNext() & 0x10u) g.b[i] = mate.b[i];
  }
  if (RandomNext() & 0x10u) g.angle = mate.angle;
}
