// The palette animation engine.

#include "runtime/palette_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/sound_link.h"
#include "win/crt.h"
#include "win/system.h"

// One table serves every animator, and DestroyPaletteAnimator frees it.
std::int16_t* WaveTable = nullptr;
Shared<std::int32_t> TicksSinceChange;
// With together set, channel 0 draws this decay and channels 1 and 2 reuse it.
Shared<std::int32_t> SharedRampDecay;
PaletteAnimator* Palette = nullptr;
DWORD (*PaletteClock)() = GetTickCount;

namespace {

// Gives 0 to n - 1; n must be above zero.
int Draw(int n) { return crt::rand() % n; }

// Gives each channel a speed of 1 to 3 in either direction, never 0, so no channel stands still.
void ChooseSpeeds(PaletteAnimator* a) {
  for (auto& speed : a->speed) {
    const int sign = (crt::rand() & 1) != 0 ? -1 : 1;
    speed = sign * (Draw(3) + 1);
  }
}

}  // namespace

// The colours start out black; StartPaletteAnimator builds the first real table once the settings
// are in. With a null dc the palette is created but not selected anywhere.
PaletteAnimator* CreatePaletteAnimator(HDC dc) {
  if (WaveTable == nullptr) WaveTable = new std::int16_t[WaveSamples]();
  auto* a = new PaletteAnimator{};
  // LOGPALETTE already contains one entry, hence the minus one.
  const std::size_t size = sizeof(LOGPALETTE) + (PaletteEntries - 1) * sizeof(PALETTEENTRY);
  a->entries = static_cast<LOGPALETTE*>(std::calloc(1, size));
  a->entries->palVersion = 0x300;
  a->entries->palNumEntries = PaletteEntries;
  // AnimatePalette changes only entries that carry PC_RESERVED, so the flag must be there before
  // CreatePalette.
  for (int i = 0; i < PaletteEntries; ++i) a->entries->palPalEntry[i].peFlags = PC_RESERVED;
  a->animating = 1;
  a->crossFading = 0;
  a->dc = dc;
  SetPaletteDefaults(a);
  a->palette = CreatePalette(a->entries);
  if (dc != nullptr) {
    a->previousPalette = SelectPalette(dc, a->palette, FALSE);
    RealizePalette(dc);
  }
  return a;
}

// The wave table goes even when the animator is null. The old palette is selected back first,
// because a palette should not be deleted while a DC still holds it.
void DestroyPaletteAnimator(PaletteAnimator* a) {
  delete[] WaveTable;
  WaveTable = nullptr;
  if (a == nullptr) return;
  if (HDC dc = a->dc; dc != nullptr && a->previousPalette != nullptr) {
    SelectPalette(dc, a->previousPalette, FALSE);
    RealizePalette(dc);
  }
  DeleteObject(a->palette);
  std::free(a->entries);
  delete a;
}

void SetPaletteDefaults(PaletteAnimator* a) {
  static constexpr std::int32_t ScaleLo[3] = {40, 100, 20};
  static constexpr std::int32_t ScaleHi[3] = {100, 40, 70};
  a->seconds = 15;
  a->eventTicks = 3000;
  a->shifted = 1;
  a->direction = 1;
  a->cycleRate = 50;
  a->together = 1;
  for (int c = 0; c < 3; ++c) {
    a->density[c] = 6;
    a->rampRange[c] = 40;
    a->rampDecay[c] = 50;
    a->fadeFactor[c] = 6;
    a->scale[c] = 100;
    a->scaleLo[c] = ScaleLo[c];
    a->scaleHi[c] = ScaleHi[c];
    a->sense[c] = 7;
    a->source[c] = SourceRandom;
    a->rampFlag[c] = 0;
    a->fadeFlag[c] = 0;
    a->coarseFlag[c] = 0;
    a->rampApplied[c] = 0;
    a->level[c] = 0.5f;
  }
  a->interval = 15000;
  // A deadline of zero has already passed, so without StartPaletteAnimator the first AnimateTick
  // would begin a change.
  a->nextChange = 0;
  a->eventCounter = 0;
}

// Effects are chosen first because the rebuild reads their flags. The table is put in place
// directly, without the cross-fade AnimateTick uses.
void StartPaletteAnimator(PaletteAnimator* a) {
  a->interval = a->seconds * 1000;
  ChooseEffects(a);
  RebuildColourTable(a);
}

void ChooseEffects(PaletteAnimator* a) {
  // With together set the channels share one effect setting, but a random effect is still drawn
  // for each channel separately.
  for (int c = 0; c < 3; ++c) ChooseChannelEffect(a, a->together ? a->allEffect : a->effect[c], c);
  if (a->shifted)
    ChooseSpeeds(a);
  else
    for (auto& speed : a->speed) speed = static_cast<std::int32_t>(a->direction);
}

void ChooseChannelEffect(PaletteAnimator* a, int effect, int c) {
  a->rampFlag[c] = 0;
  a->fadeFlag[c] = 0;
  a->blackoutFlag[c] = 0;
  a->coarseFlag[c] = crt::rand() & 1;
  switch (effect) {
    case EffectRamp: a->rampFlag[c] = 1; break;
    case EffectFade: a->fadeFlag[c] = 1; break;
    case EffectSmooth: a->coarseFlag[c] = 0; break;
    case EffectCoarse: a->coarseFlag[c] = 1; break;
    case EffectBlackout: a->blackoutFlag[c] = 1; break;
    // A random effect turns the ramp on one time in six and otherwise leaves the channel plain.
    default: a->rampFlag[c] = Draw(6) == 1 ? 1 : 0; break;
  }
}

// Sets the next deadline, then picks a wave: triangle and random walk one time in five each, sine
// three times in five.
void RebuildColourTable(PaletteAnimator* a) {
  a->nextChange = PaletteClock() + static_cast<std::uint32_t>(a->interval);
  switch (Draw(5)) {
    case 0: MakeTriangleWave(WaveTable); break;
    case 1: MakeRandomWalkWave(WaveTable); break;
    default: CopySineWave(WaveTable); break;
  }
  RoughenWave(WaveTable);
  for (int c = 0; c < 3; ++c) {
    a->frequency[c] = a->density[c] + Draw(3);
    a->phase[c] = Draw(PaletteEntries);
    a->sampleCounter[c] = 0;
    // Zero asks for a random factor from 5 to 19. The draw is stored, so later rebuilds keep it
    // until the setting is loaded anew.
    if (a->fadeFactor[c] == 0) a->fadeFactor[c] = static_cast<std::uint16_t>(Draw(15) + 5);
  }
  // Entries must be built in rising order, since BuildEntry advances the channel's sample counter.
  // The ramps need the finished rows, with channel 0 first for the shared decay.
  for (int i = 0; i < PaletteEntries; ++i)
    for (int c = 0; c < 3; ++c) BuildEntry(a, c, i);
  for (int c = 0; c < 3; ++c) ApplyRamp(a, c);
}

// Takes the next sample of the channel's wave and steps the counter, so successive calls continue
// the same curve. A blacked-out channel writes 0 and leaves its counter where it was.
void BuildEntry(PaletteAnimator* a, int c, int i) {
  if (a->blackoutFlag[c]) {
    a->current[c][i] = 0;
    return;
  }
  // Unsigned arithmetic wraps modulo 2^32, which 2048 divides: the index stays the same as the
  // exact one and never leaves the table, however long the counter runs.
  const auto counter = static_cast<std::uint32_t>(a->sampleCounter[c]);
  // Frequency 6, counter 10 and phase 100 read sample 160.
  const std::uint32_t x =
      static_cast<std::uint32_t>(a->frequency[c]) * counter + static_cast<std::uint32_t>(a->phase[c]);
  // A sine peak of 16382 becomes 255, and a scale of 50 makes that 127. The absolute value turns
  // each wave period into two humps.
  int v = std::abs(WaveTable[x % WaveSamples]) >> 6;
  v = std::clamp(static_cast<int>(static_cast<long long>(v) * a->scale[c] / 100), 0, 255);
  if (a->fadeFlag[c]) {
    const int e = std::abs(SineTable[(static_cast<std::uint32_t>(a->fadeFactor[c]) * counter) % WaveSamples]);
    // The sine table peaks at 16382, about half the divisor, so a faded entry reaches at most half
    // its brightness: 255 becomes 127.
    v = v * e / 32766;
  }
  a->current[c][i] = static_cast<std::uint8_t>(v);
  a->sampleCounter[c] = static_cast<std::int32_t>(counter + 1);
}

// Multiplies the row by a factor that changes at each entry. With decay 80 the factors run 100,
// 80, 64, so entries of 200 become 200, 160, 128. Once a result drops below 2 the factor starts
// over, which gives repeated ramps along the row.
void ApplyRamp(PaletteAnimator* a, int c) {
  if (!a->rampFlag[c]) {
    a->rampApplied[c] = 0;
    return;
  }
  a->rampApplied[c] = 1;
  // The default settings, 50 with a range of 40, give a decay of 50 to 90.
  if (!(a->together && c != 0)) SharedRampDecay = Draw(a->rampRange[c] + 1) + a->rampDecay[c];
  const long long decay = SharedRampDecay;
  // The multiplier is kept in 64 bits and capped: any multiplier from 25500 up already turns
  // every nonzero entry into 255, so the cap changes no result and nothing overflows.
  constexpr long long Cap = 1LL << 24;
  long long m = 100;
  const bool up = a->direction > 0;
  for (int n = 0; n < PaletteEntries; ++n) {
    std::uint8_t& entry = a->current[c][up ? n : PaletteEntries - 1 - n];
    const long long v = std::min<long long>(entry * m / 100, 255);
    entry = static_cast<std::uint8_t>(v);
    if (v < 2) m = 100;
    m = std::min(m * decay / 100, Cap);
  }
}

// Scrolls the row by the channel's speed and fills the gap with fresh samples. A positive speed
// moves colours towards index 0. The clamp keeps the memmove length from going negative.
void ShiftChannel(PaletteAnimator* a, int c) {
  const int s = std::clamp(static_cast<int>(a->speed[c]), -PaletteEntries, PaletteEntries);
  std::uint8_t* row = a->current[c];
  if (s > 0) {
    std::memmove(row, row + s, static_cast<std::size_t>(PaletteEntries - s));
    for (int i = PaletteEntries - s; i < PaletteEntries; ++i) BuildEntry(a, c, i);
  } else if (s < 0) {
    const int n = -s;
    std::memmove(row + n, row, static_cast<std::size_t>(PaletteEntries - n));
    // Filled downwards, so that the sample next to the surviving entries is the first one drawn.
    for (int i = n - 1; i >= 0; --i) BuildEntry(a, c, i);
  }
}

// One tick: start a change if it is due, move or cross-fade the rows, then apply brightness and
// hand the palette to Windows.
void AnimateTick(PaletteAnimator* a) {
  if (PaletteClock() > a->nextChange) {
    // The old colours must be saved before the rebuild overwrites current. The new ones are then
    // copied to fadeTo, and the fade below writes its first blend over current in this same tick.
    std::memcpy(a->fadeFrom, a->current, sizeof a->current);
    ChooseEffects(a);
    RebuildColourTable(a);
    std::memcpy(a->fadeTo, a->current, sizeof a->current);
    a->crossFading = 1;
    a->fadePosition = 0;
    a->fadeSpeed = (crt::rand() & 7) + 8;
    TicksSinceChange = 0;
    a->animating = 1;
  }
  if (!a->animating) return;
  // Once the count has passed 236, animation goes on only where the device has a real palette.
  // Elsewhere it stops until the next change sets animating again.
  if (TicksSinceChange > 236)
    a->animating = (GetDeviceCaps(a->dc, RASTERCAPS) & RC_PALETTE) != 0 ? 1 : 0;
  else
    TicksSinceChange += 1;

  if (a->crossFading) {
    const int pos = a->fadePosition;
    // At position 51 a fade from 200 to 100 gives (200 * 204 + 100 * 51) >> 8 = 179.
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < PaletteEntries; ++i)
        a->current[c][i] = static_cast<std::uint8_t>((a->fadeFrom[c][i] * (255 - pos) + a->fadeTo[c][i] * pos) >> 8);
    // A speed of 8 to 15 per tick makes the fade last 32 down to 18 ticks.
    a->fadePosition = pos + a->fadeSpeed;
    if (a->fadePosition > 255) a->crossFading = 0;
  } else {
    for (int c = 0; c < 3; ++c) {
      if (!a->rampApplied[c]) {
        ShiftChannel(a, c);
        continue;
      }
      // A ramped row turns as a closed loop, one entry per tick whatever its speed, because fresh
      // samples would lack the ramp's multiplier.
      std::uint8_t* row = a->current[c];
      if (a->direction > 0)
        std::rotate(row, row + 1, row + PaletteEntries);
      else
        std::rotate(row, row + PaletteEntries - 1, row + PaletteEntries);
    }
  }

  int p[3];
  for (int c = 0; c < 3; ++c) {
    p[c] = 100;
    if (PaletteSourceIsLive(a->source[c])) {
      // EvaluateSource works on a plain float, so the shared level goes through a local and is
      // stored back for the next tick.
      float level = a->level[c];
      p[c] = TruncateLevel(EvaluateSource(a->source[c], &level, static_cast<float>(a->sense[c]),
                                          static_cast<float>(a->scaleLo[c]), static_cast<float>(a->scaleHi[c])));
      a->level[c] = level;
    }
  }
  // A brightness above 100 % (a range end above 100) saturates instead of wrapping round.
  // At full brightness, the usual case, the table is copied as it is.
  PALETTEENTRY* e = a->entries->palPalEntry;
  const bool full = p[0] == 100 && p[1] == 100 && p[2] == 100;
  const std::uint8_t* red = a->current[0];
  const std::uint8_t* green = a->current[1];
  const std::uint8_t* blue = a->current[2];
  if (full) {
    for (int i = 0; i < PaletteEntries; ++i) e[i] = PALETTEENTRY{red[i], green[i], blue[i], PC_RESERVED};
  } else {
    auto scaled = [](int v, int percent) { return static_cast<BYTE>(std::clamp(v * percent / 100, 0, 255)); };
    for (int c = 0; c < 3; ++c) p[c] = std::clamp(p[c], -100000, 100000);  // keeps v x p inside int
    for (int i = 0; i < PaletteEntries; ++i)
      e[i] = PALETTEENTRY{scaled(red[i], p[0]), scaled(green[i], p[1]), scaled(blue[i], p[2]), PC_RESERVED};
  }
  AnimatePalette(a->palette, 0, PaletteEntries, e);
}

// The test uses the count before the increment, so with eventTicks at 3000 an event comes on every
// 3001st call.
void EventTick(PaletteAnimator* a) {
  const int before = a->eventCounter;
  a->eventCounter = static_cast<std::uint16_t>(before + 1);
  if (before < a->eventTicks) return;
  a->eventCounter = 0;
  switch (Draw(3)) {
    case 0:
      // Reverses the shifted channels; ramped rows follow direction instead.
      for (auto& speed : a->speed) speed = -speed;
      break;
    case 1:
      if (a->shifted) ChooseSpeeds(a);
      break;
    default:
      // Entries already in the rows stay; only samples shifted in from now on come from the new
      // place in the wave.
      for (auto& counter : a->sampleCounter) counter = crt::rand() & 0x7ff;
      break;
  }
}

// Brings the next change to half a second from now, replacing the deadline already set. It also
// wakes an animation that has stopped.
void ScheduleChange(PaletteAnimator* a) { a->nextChange = PaletteClock() + 500; }
