// The palette engine: tables, wave makers, shifting and rotation, effects, cross-fades, events
// and a reproducible sequence of colour tables.

#include <algorithm>
#include <cmath>

#include "fnv1a.h"
#include "oruma_fixture.h"
#include "win/system.h"

namespace {

// Milliseconds, in the place of GetTickCount. A palette change falls due only when a test moves
// this past Palette->nextChange.
DWORD FakeNow = 1000;
DWORD FakeClock() { return FakeNow; }

class PaletteEngineTest : public OrumaTest {
 protected:
  void SetUp() override {
    OrumaTest::SetUp();
    FakeNow = 1000;
    // PaletteClock is a global hook, so TearDown has to put GetTickCount back, or later tests in
    // the same process would run on a clock that stands still.
    PaletteClock = FakeClock;
  }
  void TearDown() override {
    PaletteClock = GetTickCount;
    OrumaTest::TearDown();
  }
  // Ticks with the clock standing still: no palette change happens.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) AnimateTick(Palette);
  }
  // A copy, not a view: a snapshot taken before a tick keeps its values while the tick rewrites
  // Palette->current.
  std::vector<std::uint8_t> Channel(int c) const { return {Palette->current[c], Palette->current[c] + PaletteEntries}; }
};

// Entry i holds the sine of step i + 1 of 2048, so entry 0 is already above zero (16382 x sin(2 pi
// / 2048) rounds to 50), the peak is at 511 rather than 512, and the last entry closes the period
// at zero.
TEST_F(PaletteEngineTest, SineTableHasItsPeakAndEndsAtZero) {
  EXPECT_EQ(SineTable[511], 16382);
  EXPECT_EQ(SineTable[1535], -16382);
  EXPECT_EQ(SineTable[2047], 0);
  EXPECT_EQ(SineTable[1023], 0);
  EXPECT_EQ(*std::max_element(SineTable, SineTable + WaveSamples), 16382);
  EXPECT_EQ(SineTable[0], static_cast<std::int16_t>(std::lround(16382 * std::sin(2 * M_PI / 2048))));
}

// 528 steps of 31 give 16368. One more would give 16399, so the wave is held at 16383 and the way
// down starts from there: 16383 - 31 = 16352.
TEST_F(PaletteEngineTest, TriangleWaveClimbsBy31AndTurnsAtThePeak) {
  std::vector<std::int16_t> wave(WaveSamples);
  MakeTriangleWave(wave.data());
  EXPECT_EQ(wave[0], 0);
  EXPECT_EQ(wave[1], 31);
  EXPECT_EQ(wave[528], 16368);
  EXPECT_EQ(wave[529], 16383);
  EXPECT_EQ(wave[530], 16352);
  for (std::int16_t v : wave) ASSERT_LE(std::abs(v), 16383);
}

// Smoothing works in place from left to right: each mean takes the new value on its left, but the
// old values of the sample itself and of its right neighbour. A version with a separate output
// buffer would give wave[2] = (9 + 9 + 0) / 3 = 6 and fail here.
TEST_F(PaletteEngineTest, SmoothingUsesTheAlreadySmoothedLeftNeighbour) {
  std::vector<std::int16_t> wave(WaveSamples, 0);
  wave[1] = 9;
  wave[2] = 9;
  SmoothWave(wave.data());
  EXPECT_EQ(wave[0], 0);
  EXPECT_EQ(wave[1], 6);  // (0 + 9 + 9) / 3
  EXPECT_EQ(wave[2], 5);  // (6 + 9 + 0) / 3
  EXPECT_EQ(wave[3], 1);  // (5 + 0 + 0) / 3
  std::vector<std::int16_t> negative(WaveSamples, 0);
  negative[5] = -4;
  SmoothWave(negative.data());
  // (0 + 0 - 4) / 3 is -1 by integer division; rounding down would give -2.
  EXPECT_EQ(negative[4], -1);  // toward zero
}

// The waves are random, so the bound is tried on twenty of them. It matters to BuildEntry, which
// takes |v| >> 6 as a colour value: 16383 >> 6 is 255, the most a byte holds.
TEST_F(PaletteEngineTest, RandomWalkAndRoughenedWavesStayInRange) {
  std::vector<std::int16_t> wave(WaveSamples);
  for (int n = 0; n < 20; ++n) {
    MakeRandomWalkWave(wave.data());
    RoughenWave(wave.data());
    for (std::int16_t v : wave) ASSERT_LE(std::abs(v), 16383);
  }
}

TEST_F(PaletteEngineTest, DirectionMinusOneWithoutShiftingMovesEveryChannelUpByOne) {
  Palette->shifted = 0;
  Palette->direction = -1;
  Palette->together = 1;
  Palette->allEffect = EffectSmooth;
  StartPaletteAnimator(Palette);
  // Ends any fade the start has begun, so that the next tick shows the shifted table itself and
  // not a blend of two tables.
  Palette->crossFading = 0;
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Palette->speed[c], -1);
  const auto before = Channel(0), beforeBlue = Channel(2);
  Ticks(1);
  const auto after = Channel(0), afterBlue = Channel(2);
  // Old entry i must now be at i + 1. The old last entry has dropped out, and the new entry 0 has
  // no old counterpart, so both are left out of the comparison.
  EXPECT_TRUE(std::equal(before.begin(), before.end() - 1, after.begin() + 1));
  EXPECT_TRUE(std::equal(beforeBlue.begin(), beforeBlue.end() - 1, afterBlue.begin() + 1));
  // The newest sample enters at index 0: the wave's next sample.
  EXPECT_EQ(Palette->sampleCounter[0], PaletteEntries + 1);
}

TEST_F(PaletteEngineTest, RampedChannelsRotateInsteadOfShifting) {
  Palette->together = 1;
  Palette->allEffect = EffectRamp;
  Palette->shifted = 0;
  Palette->direction = 1;
  StartPaletteAnimator(Palette);
  for (int c = 0; c < 3; ++c) ASSERT_EQ(Palette->rampApplied[c], 1);
  const auto before = Channel(1);
  Ticks(1);
  auto expected = before;
  // The entry pushed out at index 0 comes back at the far end, so the ramp already worked into the
  // table survives the move.
  std::rotate(expected.begin(), expected.begin() + 1, expected.end());
  EXPECT_EQ(Channel(1), expected);
  EXPECT_EQ(Palette->sampleCounter[1], PaletteEntries);  // nothing new was built
}

TEST_F(PaletteEngineTest, RampWalkDecaysAndRestartsBelowTwo) {
  Palette->rampFlag[0] = 1;
  Palette->together = 0;
  Palette->direction = 1;
  // With a range of 0 the decay used is exactly rampDecay, which makes the expected values below
  // computable.
  Palette->rampRange[0] = 0;
  Palette->rampDecay[0] = 50;
  std::fill(Palette->current[0], Palette->current[0] + PaletteEntries, 200);
  ApplyRamp(Palette, 0);
  EXPECT_EQ(SharedRampDecay, 50);
  // m: 100, 50, 25, 12, 6, 3, 1 (200 x 1 / 100 = 2), 0: the entry drops below 2, m restarts
  // at 100 and decays at once, so the next ramp starts at half strength.
  const int expected[] = {200, 100, 50, 24, 12, 6, 2, 0, 100, 50};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Palette->current[0][i], expected[i]) << i;

  // A decay above 100 grows the entries to 255 and never overflows.
  Palette->rampDecay[0] = 150;
  // m now grows by half an entry: 100, 150, 225 and so on, so 10 becomes 15, then 22, and reaches
  // 255 within nine entries. Unlimited, m would leave the int range long before the last entry.
  std::fill(Palette->current[0], Palette->current[0] + PaletteEntries, 10);
  ApplyRamp(Palette, 0);
  EXPECT_EQ(Palette->current[0][0], 10);
  EXPECT_EQ(Palette->current[0][PaletteEntries - 1], 255);
}

TEST_F(PaletteEngineTest, BlackoutOnEveryChannelGivesABlackPalette) {
  Palette->together = 1;
  Palette->allEffect = EffectBlackout;
  StartPaletteAnimator(Palette);
  Ticks(5);
  PALETTEENTRY entries[PaletteEntries];
  // Read back from the GDI palette rather than from Palette->current, so the step that hands the
  // colours over is tested too.
  ASSERT_EQ(GetPaletteEntries(Palette->palette, 0, PaletteEntries, entries), static_cast<UINT>(PaletteEntries));
  for (const PALETTEENTRY& e : entries) {
    ASSERT_EQ(e.peRed | e.peGreen | e.peBlue, 0);
    // AnimatePalette changes only entries that carry PC_RESERVED; without the flag the colours
    // would stand still.
    ASSERT_EQ(e.peFlags, PC_RESERVED);
  }
}

TEST_F(PaletteEngineTest, TogetherUsesAllEffectAndIgnoresTheChannelEffects) {
  Palette->together = 1;
  Palette->allEffect = EffectFade;
  Palette->effect[0] = EffectBlackout;
  Palette->effect[1] = EffectRamp;
  ChooseEffects(Palette);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(Palette->fadeFlag[c], 1);
    EXPECT_EQ(Palette->blackoutFlag[c], 0);
    EXPECT_EQ(Palette->rampFlag[c], 0);
  }
  // The channel effects were ignored, not overwritten, so choosing again brings them into force.
  Palette->together = 0;
  ChooseEffects(Palette);
  EXPECT_EQ(Palette->blackoutFlag[0], 1);
  EXPECT_EQ(Palette->rampFlag[1], 1);
}

TEST_F(PaletteEngineTest, CrossFadeTakesAsManyTicksAsItsSpeedSays) {
  for (int speed : {8, 11, 15}) {
    Palette->seconds = 15;
    StartPaletteAnimator(Palette);
    FakeNow = Palette->nextChange + 1;
    AnimateTick(Palette);  // the change starts the fade and blends its first step
    // The change picks a speed of its own, so the tested one is put in afterwards, with the
    // position where one step at that speed would have left it.
    Palette->fadeSpeed = speed;
    Palette->fadePosition = speed;
    int ticks = 1;
    while (Palette->crossFading) {
      AnimateTick(Palette);
      ++ticks;
    }
    // Positions run from 0 in steps of speed while they are at most 255. Speed 15 gives 0, 15, ...
    // 255, which is 255 / 15 + 1 = 18 ticks; speed 8 stops after 248, which is 32.
    EXPECT_EQ(ticks, 255 / speed + 1) << speed;
  }
}

TEST_F(PaletteEngineTest, AChangeFadesFromTheOldTableToTheNewOne) {
  StartPaletteAnimator(Palette);
  Palette->crossFading = 0;
  std::uint8_t old[3][PaletteEntries];
  std::memcpy(old, Palette->current, sizeof old);
  FakeNow = Palette->nextChange + 1;
  AnimateTick(Palette);
  EXPECT_EQ(Palette->crossFading, 1);
  EXPECT_EQ(std::memcmp(Palette->fadeFrom, old, sizeof old), 0);
  // The first blend is at position 0: (old x 255) >> 8.
  for (int i = 0; i < PaletteEntries; ++i) ASSERT_EQ(Palette->current[0][i], old[0][i] * 255 >> 8);
  EXPECT_EQ(Palette->nextChange, FakeNow + Palette->interval);
  EXPECT_EQ(TicksSinceChange, 1);
}

TEST_F(PaletteEngineTest, EventTicksZeroGivesAnEventEveryTick) {
  Palette->eventTicks = 0;
  Palette->shifted = 0;
  // Nonzero, because the flip check below compares a speed with its negative, and 0 would always
  // pass as flipped.
  for (auto& s : Palette->speed) s = 1;
  int changes = 0;
  for (int n = 0; n < 300; ++n) {
    const int before[3] = {Palette->speed[0], Palette->speed[1], Palette->speed[2]};
    const int counters[3] = {Palette->sampleCounter[0], Palette->sampleCounter[1], Palette->sampleCounter[2]};
    EventTick(Palette);
    EXPECT_EQ(Palette->eventCounter, 0);
    const bool flipped = Palette->speed[0] == -before[0];
    const bool jumped = Palette->sampleCounter[0] != counters[0];
    changes += flipped || jumped;
  }
  // Two in three of 300 random events is about 200; 150 leaves room for chance.
  EXPECT_GT(changes, 150);  // two of the three events change something with shifting off

  Palette->eventTicks = 3;
  Palette->eventCounter = 0;
  for (int n = 0; n < 3; ++n) EventTick(Palette);
  EXPECT_EQ(Palette->eventCounter, 3);
  EventTick(Palette);  // the value before was 3: the event fires on the fourth tick
  EXPECT_EQ(Palette->eventCounter, 0);
}

TEST_F(PaletteEngineTest, FullBrightnessUnlessTheSourceIsLive) {
  Palette->together = 1;
  Palette->allEffect = EffectSmooth;
  StartPaletteAnimator(Palette);
  Palette->crossFading = 0;
  for (int c = 0; c < 3; ++c) Palette->source[c] = SourceRandom;  // "Unused"
  // Both switches are on, so only the channel's source is left to decide whether the brightness
  // follows anything.
  Set(SettingsBlock(), SyncLight, 1);
  Set(SettingsBlock(), analyserRunning, 1);
  Ticks(1);
  PALETTEENTRY entries[PaletteEntries];
  GetPaletteEntries(Palette->palette, 0, PaletteEntries, entries);
  for (int i = 0; i < PaletteEntries; ++i) ASSERT_EQ(entries[i].peGreen, Palette->current[1][i]);

  // An oscillating green stays inside its 100..40 range's middle half.
  Palette->source[1] = SourceOscillate;
  Ticks(1);
  GetPaletteEntries(Palette->palette, 0, PaletteEntries, entries);
  for (int i = 0; i < PaletteEntries; ++i) {
    // The middle half of 40..100 is 55..85 percent. The limits are one point wider, and the 1
    // added on each side absorbs integer division.
    ASSERT_LE(entries[i].peGreen, Palette->current[1][i] * 86 / 100 + 1);
    ASSERT_GE(entries[i].peGreen + 1, Palette->current[1][i] * 54 / 100);
  }
}

TEST_F(PaletteEngineTest, EntriesAreBuiltFromTheWaveWithScaleAndFade) {
  // A constant table makes the result independent of which sample frequency and phase select.
  std::fill(WaveTable, WaveTable + WaveSamples, static_cast<std::int16_t>(-6400));  // |v| >> 6 = 100
  Palette->frequency[0] = 1;
  Palette->phase[0] = 0;
  Palette->sampleCounter[0] = 0;
  Palette->scale[0] = 300;
  BuildEntry(Palette, 0, 0);
  // 100 x 300 / 100 is 300, above what a byte holds.
  EXPECT_EQ(Palette->current[0][0], 255);  // limited
  Palette->scale[0] = 50;
  Palette->fadeFlag[0] = 1;
  Palette->fadeFactor[0] = 511;  // sample counter 1: SineTable[511] = the peak
  BuildEntry(Palette, 0, 1);
  // 50 x 16382 / 32766 is 24 after truncation: even at the sine's peak a fade leaves just under
  // half the value.
  EXPECT_EQ(Palette->current[0][1], 50 * 16382 / 32766);
  EXPECT_EQ(Palette->sampleCounter[0], 2);
  // A counter run far past the int range still reads inside the table.
  Palette->sampleCounter[0] = 0x7fffffff;
  Palette->frequency[0] = 65535;
  BuildEntry(Palette, 0, 2);
}

TEST_F(PaletteEngineTest, TheSameSeedGivesTheSameThousandTicks) {
  // Everything the sequence depends on is set anew: the animator, the two globals that live
  // outside it, the seed and the clock. Anything left over from the run before would make equal
  // seeds differ.
  auto run = [this](unsigned seed) {
    DestroyPaletteAnimator(Palette);
    Palette = CreatePaletteAnimator(nullptr);
    TicksSinceChange = 0;
    SharedRampDecay = 0;
    crt::srand(seed);
    Palette->seconds = 2;
    Palette->eventTicks = 90;
    FakeNow = 1000;
    StartPaletteAnimator(Palette);
    support::Fnv1a hash;
    for (int tick = 0; tick < 1000; ++tick) {
      // 1000 ticks of 50 ms are 50 seconds on the clock, so the hash covers palette changes and
      // cross-fades as well as shifting.
      FakeNow += 50;
      AnimateTick(Palette);
      EventTick(Palette);
      for (int i = 0; i < PaletteEntries; ++i) {
        const PALETTEENTRY& e = Palette->entries->palPalEntry[i];
        for (BYTE b : {e.peRed, e.peGreen, e.peBlue}) hash.AddByte(b);
      }
    }
    return hash.Value();
  };
  const auto first = run(4242);
  EXPECT_EQ(run(4242), first);
  // A different seed must give a different hash; otherwise a table that never took up the random
  // numbers would pass the check above.
  EXPECT_NE(run(4243), first);
}

TEST_F(PaletteEngineTest, WithoutAPaletteDisplayAnimationStopsAfter237Ticks) {
  StartPaletteAnimator(Palette);  // on no DC: the device reports no palette
  Palette->crossFading = 0;
  Ticks(237);
  EXPECT_EQ(Palette->animating, 1);
  // The 238th tick is the one that stops the animation, and the table then stays as it is until a
  // palette change falls due.
  Ticks(1);
  EXPECT_EQ(Palette->animating, 0);
  const auto frozen = Channel(0);
  Ticks(10);
  EXPECT_EQ(Channel(0), frozen);
  FakeNow = Palette->nextChange + 1;
  Ticks(1);
  EXPECT_EQ(Palette->animating, 1);
}

}  // namespace
