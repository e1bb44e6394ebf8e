#pragma once
// The palette animation engine: 236 animated colours behind the indices the modules paint,
// rotated or shifted every tick, rebuilt from a new wave every few seconds with a cross-fade,
// and disturbed by random events.
//
// The palette thread ticks the engine while the render thread may load new settings into it
// (and reset its run state); every field the two threads share is a Shared value.

#include <cstdint>

#include "runtime/shared_value.h"
#include "win/gdi.h"

inline constexpr int PaletteEntries = 236;
inline constexpr int WaveSamples = 2048;

// 16382 x sin(2 pi (i + 1) / 2048), rounded.
extern const std::int16_t SineTable[WaveSamples];
// The wave colour tables are built from; allocated by the first CreatePaletteAnimator.
extern std::int16_t* WaveTable;

extern Shared<std::int32_t> TicksSinceChange;
extern Shared<std::int32_t> SharedRampDecay;

struct PaletteAnimator {
  LOGPALETTE* entries;
  HPALETTE palette;          // the engine's palette
  HPALETTE previousPalette;  // the one it replaced in dc
  std::uint8_t current[3][PaletteEntries];
  std::uint8_t fadeFrom[3][PaletteEntries];
  std::uint8_t fadeTo[3][PaletteEntries];
  Shared<std::int32_t> sampleCounter[3];
  Shared<std::int32_t> frequency[3];
  Shared<std::int32_t> phase[3];
  Shared<std::int32_t> speed[3];
  Shared<std::int32_t> scale[3];
  Shared<std::int32_t> source[3];
  Shared<std::int32_t> sense[3];
  Shared<std::int32_t> scaleLo[3];
  Shared<std::int32_t> scaleHi[3];
  Shared<float> level[3];
  Shared<std::uint16_t> rampDecay[3];
  Shared<std::uint16_t> rampRange[3];
  Shared<std::uint16_t> density[3];
  Shared<std::uint16_t> fadeFactor[3];
  Shared<std::uint16_t> effect[3];
  Shared<std::uint16_t> allEffect;
  Shared<std::int32_t> direction;
  Shared<std::int32_t> fadePosition;
  Shared<std::int32_t> fadeSpeed;
  Shared<std::int32_t> cycleRate;
  Shared<std::int32_t> interval;
  Shared<std::uint32_t> nextChange;
  Shared<std::uint16_t> eventTicks;
  Shared<std::uint16_t> eventCounter;
  Shared<std::uint16_t> seconds;
  Shared<std::int32_t> together;
  Shared<std::int32_t> shifted;
  Shared<std::int32_t> fadeFlag[3];
  Shared<std::int32_t> rampFlag[3];
  Shared<std::int32_t> coarseFlag[3];
  Shared<std::int32_t> blackoutFlag[3];
  Shared<std::int32_t> animating;
  Shared<std::int32_t> rampApplied[3];
  Shared<std::int32_t> crossFading;
  Shared<HDC> dc;
};

inline constexpr int EffectRamp = 0;
inline constexpr int EffectFade = 1;
inline constexpr int EffectSmooth = 2;
inline constexpr int EffectCoarse = 3;
inline constexpr int EffectBlackout = 4;
inline constexpr int EffectRandom = 5;

PaletteAnimator* CreatePaletteAnimator(HDC dc);
void DestroyPaletteAnimator(PaletteAnimator* animator);
void SetPaletteDefaults(PaletteAnimator* animator);
void StartPaletteAnimator(PaletteAnimator* animator);
void AnimateTick(PaletteAnimator* animator);
void EventTick(PaletteAnimator* animator);
void ScheduleChange(PaletteAnimator* animator);

void ChooseEffects(PaletteAnimator* animator);
void ChooseChannelEffect(PaletteAnimator* animator, int effect, int c);
void RebuildColourTable(PaletteAnimator* animator);
void BuildEntry(PaletteAnimator* animator, int c, int i);
void ApplyRamp(PaletteAnimator* animator, int c);
void ShiftChannel(PaletteAnimator* animator, int c);

// The wave makers fill a table of WaveSamples samples.
void MakeTriangleWave(std::int16_t* wave);
void MakeRandomWalkWave(std::int16_t* wave);
void CopySineWave(std::int16_t* wave);
void RoughenWave(std::int16_t* wave);
void SmoothWave(std::int16_t* wave);

// The engine the render thread created (null outside a run; LoadModules stores it in the
// records and loads the palette settings into it).
extern PaletteAnimator* Palette;

// The tick count the engine reads (GetTickCount; tests put a clock of their own here).
extern DWORD (*PaletteClock)();
