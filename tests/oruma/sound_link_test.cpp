// The shared sound block and the control sources.

#include <cmath>
#include <limits>

#include "oruma_fixture.h"
#include "win/files.h"
#include "win/mapping.h"

namespace {

using SoundLinkTest = OrumaTest;

// Every field at its byte offset: written through the accessors, read back as raw bytes.
TEST_F(SoundLinkTest, BlockFieldsSitAtTheirOffsets) {
  // The array is zeroed, so the later checks for 0 bytes mean something, and its size leaves two
  // spare bytes after the last field, the four-byte attachCount at 506 to 509.
  alignas(8) unsigned char raw[SoundBlockSize + 2] = {};
  auto* b = reinterpret_cast<SharedSoundBlock*>(raw);
  // Puts the bytes together low byte first instead of reading through an int pointer, because
  // offsets such as 498, 502 and 506 are not multiples of four. The top byte is widened to
  // unsigned before its shift, as 0x80 or more moved up by 24 does not fit a signed int.
  auto u32 = [&](int at) {
    return raw[at] | (raw[at + 1] << 8) | (raw[at + 2] << 16) | (static_cast<std::uint32_t>(raw[at + 3]) << 24);
  };
  const struct {
    BlockInt field;
    int offset;
  } ints[] = {{blockSize, 0},         {layoutVersion, 4}, {levelUnit, 24},        {infoSerial, 428},
              {mismatchCode, 456},    {saverError, 460},  {saverCount, 464},      {PaletteUsesSound, 468},
              {ModulesUseSound, 472}, {SyncLight, 476},   {SyncDraw, 480},        {fullScreen, 484},
              {AutoGain, 488},        {SlowCPU, 498},     {analyserRunning, 502}, {attachCount, 506}};
  for (const auto& f : ints) {
    // Four different byte values show a wrong width or byte order as well as a wrong offset.
    Set(b, f.field, 0x11223344);
    EXPECT_EQ(u32(f.offset), 0x11223344u) << f.offset;
    EXPECT_EQ(Get(b, f.field), 0x11223344);
    // Cleared again so that bytes left by one field cannot satisfy the check of another.
    Set(b, f.field, 0);
  }
  Set(b, leftLevel, 1.5f);
  EXPECT_EQ(u32(12), 0x3FC00000u);
  Set(b, bandFullScale, 2.0f);
  EXPECT_EQ(u32(32), 0x40000000u);
  SetBandLevel(b, 1, 15, 1.0f);
  // 164 is where channel 1 has its band 0; at four bytes a band, band 15 lies 60 further on, at
  // 224.
  EXPECT_EQ(u32(164 + 60), 0x3F800000u);
  Set(b, saverMajor, 3);
  // The version fields are two bytes wide, low byte first: 0x0203 leaves 3 at 442 and 2 at 443.
  Set(b, analyserMinor, 0x0203);
  EXPECT_EQ(raw[444], 3);
  EXPECT_EQ(raw[442], 3);
  EXPECT_EQ(raw[443], 2);
  // A line holds 64 bytes including its terminator, so of 100 characters 63 are kept, at 300 to
  // 362, and 363 gets the zero.
  SetText(b, infoLine1, std::string(100, 'x').c_str());
  EXPECT_EQ(raw[300], 'x');
  EXPECT_EQ(raw[362], 'x');
  EXPECT_EQ(raw[363], 0);
  EXPECT_EQ(raw[364], 0);  // the next line is untouched
  char line[InfoLineSize];
  GetText(b, infoLine1, line);
  EXPECT_EQ(std::string(line), std::string(63, 'x'));
}

TEST_F(SoundLinkTest, OpenSoundLinkCreatesAndStampsTheBlock) {
  SharedSoundBlock* b = OpenSoundLink();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Get(b, blockSize), 510);
  EXPECT_EQ(Get(b, layoutVersion), 3);
  EXPECT_EQ(Get(b, saverMajor), 3);
  EXPECT_EQ(Get(b, saverMinor), 0);
  EXPECT_EQ(Get(b, saverError), 0);
  EXPECT_EQ(Get(b, analyserRunning), 0);
  // A second opener sees the same memory.
  HANDLE other = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, SoundBlockName);
  // Opening by name fails when no such mapping exists, so this handle proves that OpenSoundLink
  // published the block under the shared name.
  ASSERT_NE(other, nullptr);
  auto* view = static_cast<unsigned char*>(MapViewOfFile(other, FILE_MAP_ALL_ACCESS, 0, 0, SoundBlockSize));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[444], 3);
  UnmapViewOfFile(view);
  CloseHandle(other);
  CloseSoundLink(b);
}

TEST_F(SoundLinkTest, ABlockOfAnotherSizeOrLayoutRefusesTheSaver) {
  const struct {
    // The last case is a block nobody has stamped: OpenSoundLink refuses it too and does not fill
    // in the stamp itself, which it does only for a block it creates.
    int size, version;
    bool accepted;
  } cases[] = {{510, 3, true}, {512, 3, false}, {510, 2, false}, {0, 0, false}};
  for (const auto& c : cases) {
    // The mapping must exist before OpenSoundLink runs, so that it finds this one. It has to be
    // gone again at the end of each pass, or the next case would start with the codes of the last
    // instead of zeroed memory.
    HANDLE mine = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, SoundBlockSize, SoundBlockName);
    ASSERT_NE(mine, nullptr);
    auto* b = static_cast<SharedSoundBlock*>(MapViewOfFile(mine, FILE_MAP_ALL_ACCESS, 0, 0, SoundBlockSize));
    Set(b, blockSize, c.size);
    Set(b, layoutVersion, c.version);
    SharedSoundBlock* saver = OpenSoundLink();
    EXPECT_EQ(saver != nullptr, c.accepted) << c.size << " " << c.version;
    // A refused saver returns null but still leaves its reason in the block, where the other side
    // can read it; the test sees it through its own view.
    EXPECT_EQ(Get(b, mismatchCode), c.accepted ? 0 : 2);
    EXPECT_EQ(Get(b, saverError), c.accepted ? 0 : 1);
    if (saver != nullptr) CloseSoundLink(saver);
    UnmapViewOfFile(b);
    CloseHandle(mine);
  }
}

TEST_F(SoundLinkTest, ABlockSmallerThanOursIsRefusedWithoutWritingPastIt) {
  HANDLE small = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 256, SoundBlockName);
  ASSERT_NE(small, nullptr);
  // 256 bytes end before mismatchCode at 456 and saverError at 460, so here the null result is the
  // only sign of the refusal.
  EXPECT_EQ(OpenSoundLink(), nullptr);
  CloseHandle(small);
}

TEST_F(SoundLinkTest, OscillateCyclesEvery400OverSenseEvaluationsInTheMiddleHalf) {
  float level = 0.5f;
  float lo = 1e9f, hi = -1e9f;
  std::vector<float> values;
  for (int n = 0; n < 400; ++n) {
    // The caller's level carries the phase from call to call, so the same variable has to be
    // passed each time. Sense 10 gives 400 / 10 = 40 calls a cycle, and the middle half of 0 to
    // 200 is 50 to 150.
    const float v = EvaluateSource(SourceOscillate, &level, 10.0f, 0.0f, 200.0f);
    values.push_back(v);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_NEAR(lo, 50.0f, 0.5f);
  EXPECT_NEAR(hi, 150.0f, 0.5f);
  for (int n = 0; n + 40 < 400; ++n) ASSERT_NEAR(values[n], values[n + 40], 0.5f) << n;      // one cycle: 40
  for (int n = 0; n + 20 < 400; ++n) ASSERT_NEAR(values[n] + values[n + 20], 200.0f, 0.5f);  // half a cycle
  // Sense 1: a cycle every 400.
  float slow = 0.0f;
  float first = EvaluateSource(SourceOscillate, &slow, 1.0f, 0.0f, 200.0f);
  for (int n = 1; n < 400; ++n) EvaluateSource(SourceOscillate, &slow, 1.0f, 0.0f, 200.0f);
  // The first call and the 399 in the loop make 400, so this one falls exactly one cycle after the
  // first.
  EXPECT_NEAR(EvaluateSource(SourceOscillate, &slow, 1.0f, 0.0f, 200.0f), first, 0.5f);
}

TEST_F(SoundLinkTest, OscillateNeverStallsAfterALongRun) {
  // Near a million, neighbouring floats are 0.0625 apart, so small steps added to an ever growing
  // phase would be rounded and in the end lost. The bound on level below shows that the phase is
  // brought back to a small value.
  float level = 1e6f;  // a phase a long run could reach
  const float a = EvaluateSource(SourceOscillate, &level, 10.0f, 0.0f, 200.0f);
  const float b = EvaluateSource(SourceOscillate, &level, 10.0f, 0.0f, 200.0f);
  EXPECT_NE(a, b);
  EXPECT_LT(std::fabs(level), 32.0f);
}

TEST_F(SoundLinkTest, AnInvertedRangeFollowsARisingLevelDownward) {
  SharedSoundBlock* b = SettingsBlock();
  Set(b, volumeFullScale, 100.0f);
  float level = 0.0f;
  float last = 1e9f;
  for (float sound : {0.0f, 20.0f, 50.0f, 80.0f, 100.0f}) {
    Set(b, leftLevel, sound);
    Set(b, rightLevel, sound);
    // Sense 10 takes the new level without smoothing, so each result depends on the current sound
    // alone: 20 of 100 gives 200 x (1 - 0.2) = 160.
    const float v = EvaluateSource(SourceVolume, &level, 10.0f, 200.0f, 0.0f);
    EXPECT_LT(v, last) << sound;
    EXPECT_NEAR(v, 200.0f * (1.0f - sound / 100.0f), 0.01f);
    last = v;
  }
}

TEST_F(SoundLinkTest, SenseSmoothsTheLevel) {
  SharedSoundBlock* b = SettingsBlock();
  Set(b, volumeFullScale, 10.0f);
  Set(b, leftLevel, 10.0f);
  Set(b, rightLevel, 10.0f);
  float level = 0.0f;
  EXPECT_NEAR(EvaluateSource(SourceVolume, &level, 1.0f, 0.0f, 100.0f), 10.0f, 1e-4f);  // 0.9 x 0 + 0.1 x 1
  // The smoothed level of 0.1 is carried over: 0.9 x 0.1 + 0.1 x 1 = 0.19, or 19 on the range.
  EXPECT_NEAR(EvaluateSource(SourceVolume, &level, 1.0f, 0.0f, 100.0f), 19.0f, 1e-4f);
  EXPECT_NEAR(EvaluateSource(SourceVolume, &level, 10.0f, 0.0f, 100.0f), 100.0f, 1e-4f);  // no smoothing
}

// The block's floats are another process's bytes: a NaN or an infinity there (a full scale of
// 0 included) counts as silence and leaves no level that stays NaN once the sound is sound again.
TEST_F(SoundLinkTest, ALevelTheBlockMakesNaNDoesNotStick) {
  SharedSoundBlock* b = SettingsBlock();
  float level = 0.0f;
  for (float full : {std::nanf(""), 0.0f}) {
    Set(b, volumeFullScale, full);
    Set(b, leftLevel, 10.0f);
    Set(b, rightLevel, 10.0f);
    // Sense 1 keeps nine tenths of the old level, so a NaN stored once would come back in every
    // later call.
    EXPECT_TRUE(std::isfinite(EvaluateSource(SourceVolume, &level, 1.0f, 0.0f, 100.0f))) << full;
  }
  level = std::nanf("");  // a level from before the mend, or an oscillator asked with it
  Set(b, volumeFullScale, 10.0f);
  // Even at sense 10, where the old level has weight 0, 0 x NaN is still NaN; the stored level
  // needs its own check besides the one on the sound.
  EXPECT_NEAR(EvaluateSource(SourceVolume, &level, 10.0f, 0.0f, 100.0f), 100.0f, 1e-4f);
  level = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(std::isfinite(EvaluateSource(SourceOscillate, &level, 10.0f, 0.0f, 200.0f)));
}

TEST_F(SoundLinkTest, AutomaticGainScalesToTheLoudestSoFar) {
  SharedSoundBlock* b = SettingsBlock();
  Set(b, AutoGain, 1);
  Set(b, levelUnit, 1000);
  Set(b, leftLevel, 300.0f);
  Set(b, rightLevel, 100.0f);
  // Volume is the mean of both sides, (300 + 100) / 2 = 200, and that becomes the peak. The left
  // side is measured against the same peak: 100 / 200 = 0.5.
  EXPECT_FLOAT_EQ(SoundLevel(SourceVolume), 1.0f);  // the first level is full scale
  Set(b, leftLevel, 100.0f);
  Set(b, rightLevel, 100.0f);
  EXPECT_FLOAT_EQ(SoundLevel(SourceVolume), 0.5f);
  EXPECT_FLOAT_EQ(SoundLevel(SourceLeft), 0.5f);
  Set(b, leftLevel, 900.0f);
  EXPECT_FLOAT_EQ(SoundLevel(SourceLeft), 1.0f);  // above 1 is limited
  SetBandLevel(b, 0, 3, 4.0f);
  SetBandLevel(b, 1, 3, 4.0f);
  // Bands keep a peak apart from the volume's: 4 is full scale here, though the volume peak is
  // already 200 or more.
  EXPECT_FLOAT_EQ(SoundLevel(SourceFirstBand + 3), 1.0f);
  SetBandLevel(b, 0, 3, 1.0f);
  SetBandLevel(b, 1, 3, 1.0f);
  EXPECT_FLOAT_EQ(SoundLevel(SourceFirstBand + 3), 0.25f);
}

TEST_F(SoundLinkTest, FixedScaleLevelsAndSourcesOutsideTheTable) {
  SharedSoundBlock* b = SettingsBlock();
  Set(b, volumeFullScale, 200.0f);
  Set(b, bandFullScale, 10.0f);
  Set(b, leftLevel, 100.0f);
  Set(b, rightLevel, 300.0f);
  SetBandLevel(b, 0, 15, 10.0f);
  SetBandLevel(b, 1, 15, 30.0f);
  SetBandLevel(b, 1, 0, 7.0f);  // what a read one band past the first table would find
  EXPECT_FLOAT_EQ(SoundLevel(SourceVolume), 1.0f);
  EXPECT_FLOAT_EQ(SoundLevel(SourceLeft), 0.5f);
  EXPECT_FLOAT_EQ(SoundLevel(SourceRight), 1.5f);  // no upper limit without gain
  // Source 21 is band 15, the last one: the mean of 10 and 30 over the full scale of 10.
  EXPECT_FLOAT_EQ(SoundLevel(21), 2.0f);
  EXPECT_FLOAT_EQ(SoundLevel(22), 0.0f);  // a stored source beyond the bands reads nothing
  EXPECT_FLOAT_EQ(SoundLevel(5000), 0.0f);
}

TEST_F(SoundLinkTest, SlowCpuTurnsEverySoundSourceIntoVolume) {
  SharedSoundBlock* b = SettingsBlock();
  Set(b, volumeFullScale, 100.0f);
  Set(b, bandFullScale, 100.0f);
  Set(b, leftLevel, 50.0f);
  Set(b, rightLevel, 50.0f);  // volume 0.5; the 18KHz band stays 0
  float level = 0.0f;
  Set(b, SlowCPU, 1);
  // The stored source is a band that reads 0, so 50 can only come from the volume. Sense 10 keeps
  // this level from leaking into the call after the flag is cleared.
  EXPECT_FLOAT_EQ(EvaluateSource(21, &level, 10.0f, 0.0f, 100.0f), 50.0f);
  Set(b, SlowCPU, 0);
  EXPECT_FLOAT_EQ(EvaluateSource(21, &level, 10.0f, 0.0f, 100.0f), 0.0f);
}

TEST_F(SoundLinkTest, LiveSources) {
  SharedSoundBlock* b = SettingsBlock();
  const struct {
    int source, sync, running;
    bool live;
  } cases[] = {{0, 1, 1, false}, {1, 1, 1, false}, {2, 0, 0, true}, {3, 1, 1, true},
               {3, 0, 1, false}, {3, 1, 0, false}, {21, 1, 1, true}};
  for (const auto& c : cases) {
    // Drawing controls follow SyncDraw and the palette follows SyncLight. Only one flag is set at
    // a time, so a function that reads the wrong one fails. Source 2, the oscillator, is live
    // without sync or analyser; sources 3 and 21 need both.
    Set(b, SyncDraw, c.sync);
    Set(b, SyncLight, 0);
    Set(b, analyserRunning, c.running);
    EXPECT_EQ(ControlIsLive(c.source), c.live) << c.source;
    EXPECT_EQ(PaletteSourceIsLive(c.source), c.source == SourceOscillate) << c.source;
    Set(b, SyncDraw, 0);
    Set(b, SyncLight, c.sync);
    EXPECT_EQ(PaletteSourceIsLive(c.source), c.live) << c.source;
  }
}

TEST_F(SoundLinkTest, TruncateLevelSurvivesEveryFloat) {
  EXPECT_EQ(TruncateLevel(12.9f), 12);
  EXPECT_EQ(TruncateLevel(-12.9f), -12);
  EXPECT_EQ(TruncateLevel(NAN), 0);
  // Converting a float outside the int range is undefined in C++, so such values must be limited
  // before the cast, and NaN, which fails every comparison, needs a case of its own.
  EXPECT_EQ(TruncateLevel(INFINITY), INT32_MAX);
  EXPECT_EQ(TruncateLevel(-INFINITY), INT32_MIN);
}

}  // namespace
