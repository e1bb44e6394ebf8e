#pragma once
// The shared random source of the population: ISAAC with a 256-word state, seeded by
// RandomSeed. Every random choice of the simulation draws from it in a fixed order, so a seed
// reproduces a run.

#include <cstdint>

void RandomSeed(std::uint32_t seed);
std::uint32_t RandomNext();
// The seed given to the last RandomSeed.
extern std::uint32_t CurrentSeed;

// The generator itself, for its check: `results` become the state's result words after
// initialisation from the given words (randinit with the flag set) and `extraSteps` further
// steps.
void IsaacResultsForTesting(const std::uint32_t (&seedWords)[256], int extraSteps, std::uint32_t (&results)[256]);
