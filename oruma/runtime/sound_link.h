#pragma once
// The shared sound block, the control sources and the link to the companion analyser.
//
// The block is 510 bytes shared with another process, read and written in place by both. Its
// fields sit at fixed byte offsets, some of them at odd multiples of two, so it is reached
// through the accessors below rather than a C++ struct: every access is atomic (two 16-bit
// halves for the fields that are not 4-byte aligned), so the saver's threads never race.

#include <atomic>
#include <cstdint>

#include "win/user.h"

struct SharedSoundBlock;  // 510 bytes, never a complete type

inline constexpr char SoundBlockName[] = "ORMXAVRXSharedFileMappingKelvQw";
inline constexpr int SoundBlockSize = 510;
inline constexpr int SoundLayoutVersion = 3;

// A 32-bit field (integer or float) or a 16-bit field at its byte offset.
struct BlockInt {
  int offset;
};
struct BlockFloat {
  int offset;
};
struct BlockWord {
  int offset;
};
struct BlockText {
  int offset;
};  // 64 bytes, zero-terminated

inline constexpr BlockInt blockSize{0};
inline constexpr BlockInt layoutVersion{4};
inline constexpr BlockFloat leftLevel{12};
inline constexpr BlockFloat rightLevel{16};
inline constexpr BlockFloat volumeFullScale{20};
inline constexpr BlockInt levelUnit{24};
inline constexpr BlockFloat bandFullScale{32};
inline constexpr int bandLevels1 = 100;  // 16 floats
inline constexpr int bandLevels2 = 164;  // 16 floats
inline constexpr BlockText infoLine2{236};
inline constexpr BlockText infoLine1{300};
inline constexpr BlockText infoLine3{364};
inline constexpr int InfoLineSize = 64;
inline constexpr BlockInt infoSerial{428};
inline constexpr BlockWord analyserMajor{440};
inline constexpr BlockWord analyserMinor{442};
inline constexpr BlockWord saverMajor{444};
inline constexpr BlockWord saverMinor{446};
inline constexpr BlockInt mismatchCode{456};
inline constexpr BlockInt saverError{460};
inline constexpr BlockInt saverCount{464};
inline constexpr BlockInt PaletteUsesSound{468};
inline constexpr BlockInt ModulesUseSound{472};
inline constexpr BlockInt SyncLight{476};
inline constexpr BlockInt SyncDraw{480};
inline constexpr BlockInt fullScreen{484};
inline constexpr BlockInt AutoGain{488};
inline constexpr BlockInt SlowCPU{498};
inline constexpr BlockInt analyserRunning{502};
inline constexpr BlockInt attachCount{506};

std::int32_t Get(const SharedSoundBlock* block, BlockInt field);
void Set(SharedSoundBlock* block, BlockInt field, std::int32_t value);
void Add(SharedSoundBlock* block, BlockInt field, std::int32_t delta);
float Get(const SharedSoundBlock* block, BlockFloat field);
void Set(SharedSoundBlock* block, BlockFloat field, float value);
std::uint16_t Get(const SharedSoundBlock* block, BlockWord field);
void Set(SharedSoundBlock* block, BlockWord field, std::uint16_t value);
float BandLevel(const SharedSoundBlock* block, int set, int band);  // set 0 or 1
void SetBandLevel(SharedSoundBlock* block, int set, int band, float value);
// Copies the line (at most 63 characters and the zero) into out[64].
void GetText(const SharedSoundBlock* block, BlockText field, char* out);
void SetText(SharedSoundBlock* block, BlockText field, const char* text);

// Source numbers.
inline constexpr int SourceSet = 0;
inline constexpr int SourceRandom = 1;
inline constexpr int SourceOscillate = 2;
inline constexpr int SourceVolume = 3;
inline constexpr int SourceLeft = 4;
inline constexpr int SourceRight = 5;
inline constexpr int SourceFirstBand = 6;
inline constexpr int SourceCount = 22;
extern const char* const SourceNames[SourceCount];

// The block the saver window opened (null before and after, or when it failed).
extern SharedSoundBlock* SoundBlock;
// The block the settings are read from and written to: SoundBlock, or a private block of this
// process while none is open (a load outside a saver run keeps its four block settings there).
SharedSoundBlock* SettingsBlock();

extern std::atomic<float> PeakVolume;
extern std::atomic<float> PeakBand;

SharedSoundBlock* OpenSoundLink();
void CloseSoundLink(SharedSoundBlock* block);
// Starts the registered analyser (for a saver, "/PPLAY" and only when its window reaches the
// screen's bottom) and returns once it runs, or after AnalyserStartMs.
inline constexpr DWORD AnalyserStartMs = 2000;
void LaunchAnalyser(HWND window, int forSaver);
float SoundLevel(int source);
float EvaluateSource(int source, float* level, float sense, float lo, float hi);
bool ControlIsLive(int source);
bool PaletteSourceIsLive(int source);
bool AnalyserRunning();

// The analyser's registry values.
inline constexpr char AnalyserKey[] = "Software\\Aurvox";
inline constexpr char AnalyserWindowClass[] = "QwAurvoxClassName";

// A source's result truncated toward zero; NaN gives 0 and values beyond the int range stop
// at its ends (a full-scale field of 0 gives infinite levels).
std::int32_t TruncateLevel(float value);
