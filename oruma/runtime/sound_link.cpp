// The shared sound block and the link to the companion analyser.

#include "runtime/sound_link.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/palette_engine.h"
#include "runtime/registry_values.h"
#include "runtime/saver.h"
#include "win/files.h"
#include "win/mapping.h"
#include "win/process.h"
#include "win/system.h"

// Shares a block of memory with the sound analyser's process and turns the levels found there into
// values for the saver's controls. Settings go through SettingsBlock, which falls back to a
// private block while SoundBlock is null. EvaluateSource drives one control per call: it takes a
// reading from SoundLevel, or steps an oscillator, and maps it into the control's range.
// OpenSoundLink returns the block without storing it, so the caller sets SoundBlock, and clears it
// again around CloseSoundLink.
SharedSoundBlock* SoundBlock = nullptr;
// Both peaks start tiny but above zero because SoundLevel uses them as divisors. Max only raises
// them.
std::atomic<float> PeakVolume{std::bit_cast<float>(0x2D2FEBFFu)};
std::atomic<float> PeakBand{std::bit_cast<float>(0x2D2FEBFFu)};

// Indexed by source number: the bands start at SourceFirstBand, so "150Hz" is 6 and "18KHz" is 21.
const char* const SourceNames[SourceCount] = {
    "Set",    "Random", "Oscillate", "Volume",  "Left", "Right", "150Hz",   "400Hz", "600Hz", "800Hz",   "1KHz",
    "1.5KHz", "2KHz",   "2.5KHz",    "3.25KHz", "4KHz", "5KHz",  "6.25KHz", "8KHz",  "10KHz", "12.5KHz", "18KHz"};

namespace {

HANDLE SoundMapping = nullptr;

unsigned char* Bytes(SharedSoundBlock* b) { return reinterpret_cast<unsigned char*>(b); }
const unsigned char* Bytes(const SharedSoundBlock* b) { return reinterpret_cast<const unsigned char*>(b); }

std::uint16_t LoadWord(const SharedSoundBlock* b, int offset) {
  // atomic_ref needs a non-const object; the cast is only for that, as the word is just read.
  auto* p = const_cast<std::uint16_t*>(reinterpret_cast<const std::uint16_t*>(Bytes(b) + offset));
  return std::atomic_ref<std::uint16_t>(*p).load(std::memory_order_relaxed);
}
void StoreWord(SharedSoundBlock* b, int offset, std::uint16_t v) {
  auto* p = reinterpret_cast<std::uint16_t*>(Bytes(b) + offset);
  std::atomic_ref<std::uint16_t>(*p).store(v, std::memory_order_relaxed);
}

// 32 bits at the offset: one atomic access when aligned, else two 16-bit halves (low first).
std::uint32_t Load32(const SharedSoundBlock* b, int offset) {
  // The offset alone tells the alignment because both blocks start aligned: a mapped view by
  // Windows, PrivateBlock by its alignas.
  if (offset % 4 == 0) {
    auto* p = const_cast<std::uint32_t*>(reinterpret_cast<const std::uint32_t*>(Bytes(b) + offset));
    return std::atomic_ref<std::uint32_t>(*p).load(std::memory_order_relaxed);
  }
  return LoadWord(b, offset) | (static_cast<std::uint32_t>(LoadWord(b, offset + 2)) << 16);
}
void Store32(SharedSoundBlock* b, int offset, std::uint32_t v) {
  if (offset % 4 == 0) {
    auto* p = reinterpret_cast<std::uint32_t*>(Bytes(b) + offset);
    std::atomic_ref<std::uint32_t>(*p).store(v, std::memory_order_relaxed);
    return;
  }
  // SlowCPU at 498 takes this path, as words at 498 and 500. A reader may fall between the two
  // stores, but a flag going from 0 to 1 changes only the low word.
  StoreWord(b, offset, static_cast<std::uint16_t>(v));
  StoreWord(b, offset + 2, static_cast<std::uint16_t>(v >> 16));
}

// The block settings live here while no shared block is open.
alignas(8) unsigned char PrivateBlock[SoundBlockSize + 2];

// Raises the peak to v if v is greater and returns the result. A failed exchange reloads `seen`,
// so if another thread stores 0.9 while this one tries 0.8, the loop ends and 0.9 is returned. A
// NaN compares false and leaves the peak alone.
float Max(std::atomic<float>& peak, float v) {
  float seen = peak.load(std::memory_order_relaxed);
  while (v > seen && !peak.compare_exchange_weak(seen, v, std::memory_order_relaxed)) {
  }
  return std::max(seen, v);
}

}  // namespace

std::int32_t Get(const SharedSoundBlock* b, BlockInt f) { return static_cast<std::int32_t>(Load32(b, f.offset)); }
void Set(SharedSoundBlock* b, BlockInt f, std::int32_t v) { Store32(b, f.offset, static_cast<std::uint32_t>(v)); }
// Adds as unsigned so that overflow wraps instead of being undefined.
void Add(SharedSoundBlock* b, BlockInt f, std::int32_t delta) {
  Set(b, f, static_cast<std::int32_t>(static_cast<std::uint32_t>(Get(b, f)) + static_cast<std::uint32_t>(delta)));
}
float Get(const SharedSoundBlock* b, BlockFloat f) { return std::bit_cast<float>(Load32(b, f.offset)); }
void Set(SharedSoundBlock* b, BlockFloat f, float v) { Store32(b, f.offset, std::bit_cast<std::uint32_t>(v)); }
std::uint16_t Get(const SharedSoundBlock* b, BlockWord f) { return LoadWord(b, f.offset); }
void Set(SharedSoundBlock* b, BlockWord f, std::uint16_t v) { StoreWord(b, f.offset, v); }

// Band 3 of set 1 is at 164 + 12 = 176. The band is not checked and must be 0 to 15.
float BandLevel(const SharedSoundBlock* b, int set, int band) {
  return std::bit_cast<float>(Load32(b, (set == 0 ? bandLevels1 : bandLevels2) + 4 * band));
}
void SetBandLevel(SharedSoundBlock* b, int set, int band, float v) {
  Store32(b, (set == 0 ? bandLevels1 : bandLevels2) + 4 * band, std::bit_cast<std::uint32_t>(v));
}

void GetText(const SharedSoundBlock* b, BlockText f, char* out) {
  for (int i = 0; i < InfoLineSize; i += 2) {
    const std::uint16_t w = LoadWord(b, f.offset + i);
    out[i] = static_cast<char>(w & 0xff);
    out[i + 1] = static_cast<char>(w >> 8);
  }
  // The other process may have filled all 64 bytes, so the end is forced here.
  out[InfoLineSize - 1] = '\0';
}

void SetText(SharedSoundBlock* b, BlockText f, const char* text) {
  // Zero-filled, so what a longer earlier line left in the block is wiped too.
  char line[InfoLineSize] = {};
  std::snprintf(line, sizeof line, "%s", text);
  // The unsigned casts keep a byte of 0x80 or more from sign-extending over its neighbour.
  for (int i = 0; i < InfoLineSize; i += 2)
    StoreWord(b, f.offset + i,
              static_cast<std::uint16_t>(static_cast<unsigned char>(line[i]) |
                                         (static_cast<unsigned char>(line[i + 1]) << 8)));
}

// A change of block copies nothing: settings loaded into the private block do not appear in
// SoundBlock.
SharedSoundBlock* SettingsBlock() {
  return SoundBlock != nullptr ? SoundBlock : reinterpret_cast<SharedSoundBlock*>(PrivateBlock);
}

bool AnalyserRunning() { return Get(SettingsBlock(), analyserRunning) != 0; }

SharedSoundBlock* OpenSoundLink() {
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, SoundBlockSize, SoundBlockName);
  if (mapping == nullptr) return nullptr;
  // Has to be read straight after the creation, before another call replaces the last error.
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  // A block smaller than ours cannot be mapped at our size: refused like any other mismatch.
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, SoundBlockSize);
  if (view == nullptr) {
    CloseHandle(mapping);
    return nullptr;
  }
  auto* block = static_cast<SharedSoundBlock*>(view);
  // Only a block that already existed is checked; a new mapping is all zeros and would fail the
  // test.
  if (existed && (Get(block, blockSize) != SoundBlockSize || Get(block, layoutVersion) != SoundLayoutVersion)) {
    Set(block, mismatchCode, 2);
    Set(block, saverError, 1);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return nullptr;
  }
  Set(block, layoutVersion, SoundLayoutVersion);
  Set(block, blockSize, SoundBlockSize);
  Set(block, saverMajor, 3);
  Set(block, saverMinor, 0);
  Set(block, saverError, 0);
  SoundMapping = mapping;
  return block;
}

// Accepts null. Clearing SoundMapping keeps a second call from closing the handle twice.
void CloseSoundLink(SharedSoundBlock* block) {
  if (block != nullptr) UnmapViewOfFile(block);
  if (SoundMapping != nullptr) CloseHandle(SoundMapping);
  SoundMapping = nullptr;
}

void LaunchAnalyser(HWND window, int forSaver) {
  RegKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, AnalyserKey, KEY_READ)) return;
  // The eight extra bytes hold " /PPLAY" and its zero after a path of at most 259 characters.
  char path[MAX_PATH + 8] = {};
  DWORD size = MAX_PATH;
  if (RegQueryValueExA(key.get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size) != ERROR_SUCCESS)
    return;
  path[MAX_PATH - 1] = '\0';
  if (forSaver) {
    RECT r{};
    GetWindowRect(window, &r);
    if (r.bottom != GetSystemMetrics(SM_CYSCREEN)) return;
    std::strcat(path, " /PPLAY");
  }
  if (WinExec(path, SW_SHOWNORMAL) < 32) return;
  // WinExec on Windows returns once the started program waits for its first input; the
  // analyser is ready when it says so in the block. A saver loads its set again after this, and
  // its sound links need the analyser running then. At most two seconds, and no longer than the
  // saver runs.
  const DWORD start = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms.
  while (Get(SettingsBlock(), analyserRunning) == 0 && GetTickCount() - start < AnalyserStartMs &&
         (!forSaver || Running != 0))
    Sleep(10);
}

float SoundLevel(int s) {
  if (s < SourceVolume || s >= SourceCount) return 0.0f;  // not a sound source: no level to read
  const SharedSoundBlock* b = SettingsBlock();
  const float left = Get(b, leftLevel);
  const float right = Get(b, rightLevel);
  if (Get(b, AutoGain) != 0) {
    const float u = static_cast<float>(static_cast<std::uint32_t>(Get(b, levelUnit)));
    // The reference is the loudest left-right mean so far, kept in units of `u` and scaled back.
    // With left 300, right 100, u 100 and a peak of 4, it is 400: volume gives 0.5, left 0.75,
    // right 0.25.
    const float ref = Max(PeakVolume, (left + right) / (u * 2)) * u;
    float result;
    if (s == SourceVolume) {
      result = (left + right) / (ref * 2);
    } else if (s == SourceLeft) {
      result = left / ref;
    } else if (s == SourceRight) {
      result = right / ref;
    } else {
      const int k = s - SourceFirstBand;
      const float a = BandLevel(b, 0, k) + BandLevel(b, 1, k);
      // All bands share one peak, so a quiet band stays low beside a loud one.
      result = a / (Max(PeakBand, a * 0.5f) * 2);
    }
    // One side can exceed the peak of the mean, hence the cap at 1.
    return result > 1.0f ? 1.0f : result;
  }
  // Without auto gain the scale is fixed and nothing is capped here.
  const float full = Get(b, volumeFullScale);
  if (s == SourceVolume) return (left + right) / (full * 2);
  if (s == SourceLeft) return left / full;
  if (s == SourceRight) return right / full;
  const int k = s - SourceFirstBand;
  return (BandLevel(b, 0, k) + BandLevel(b, 1, k)) / (Get(b, bandFullScale) * 2);
}

// `level` is the control's state between calls: the phase for Oscillate, the smoothed reading for
// the others.
float EvaluateSource(int s, float* level, float sense, float lo, float hi) {
  const float mn = std::min(lo, hi);
  const float mx = std::max(lo, hi);
  // A level the block's other process made NaN or infinite (its fields are any bytes) would stay
  // so for the rest of the run: it starts again from 0.
  if (!std::isfinite(*level)) *level = 0.0f;
  if (s == SourceOscillate) {
    *level += sense * 0.0025f;
    // The phase repeats every 32 (65536 table steps taken as 16 bits); keeping it in range
    // gives the same values and keeps the float's precision, so the oscillator never stalls.
    if (std::fabs(*level) >= 32.0f) *level = std::fmod(*level, 32.0f);
    const auto t = static_cast<std::int16_t>(static_cast<std::int32_t>(*level * 2048.0f));
    // The remainder keeps the sign of t, so abs is needed for a valid index: -3000 gives -952,
    // then 952.
    const int i = std::abs(t % 2048);
    float w = static_cast<float>(SineTable[i]) * std::bit_cast<float>(0x38000200u) * 0.5f + 0.5f;
    // A range given high to low runs the wave the other way round.
    if (hi < lo) w = 1.0f - w;
    return mn + (mx - mn) * w;
  }
  // On a slow CPU, left, right and all bands use the overall volume.
  if (Get(SettingsBlock(), SlowCPU) != 0 && s > SourceVolume) s = SourceVolume;
  float x = SoundLevel(s);
  if (!std::isfinite(x)) x = 0.0f;
  if (hi <= lo) x = 1.0f - x;
  *level = ((10.0f - sense) * *level + x * sense) * 0.1f;
  // The level moves toward the reading by sense tenths: from 0.2 with a reading of 0.8 and sense 5
  // it becomes 0.5, which in a range of 10 to 30 gives 20.
  return mn + (mx - mn) * *level;
}

// Set and Random are not live; a sound source is only while SyncDraw is on and the analyser runs.
bool ControlIsLive(int s) {
  if (s == SourceOscillate) return true;
  const SharedSoundBlock* b = SettingsBlock();
  return Get(b, SyncDraw) != 0 && s >= SourceVolume && Get(b, analyserRunning) != 0;
}

bool PaletteSourceIsLive(int s) {
  if (s == SourceOscillate) return true;
  const SharedSoundBlock* b = SettingsBlock();
  return Get(b, SyncLight) != 0 && s >= SourceVolume && Get(b, analyserRunning) != 0;
}

std::int32_t TruncateLevel(float value) {
  if (std::isnan(value)) return 0;
  // This is the largest float below 2^31; casting anything beyond the int range would be
  // undefined.
  if (value >= 2147483520.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}
