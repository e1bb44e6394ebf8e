/*
 * Builds small RIFF WAVE images in memory, sound or damaged in a chosen way, and feeds them to the
 * parser and to sndPlaySoundA. A WaveSpec describes the image and MakeWave turns it into bytes, so
 * a malformed case is a default spec with a field or two changed. The playing tests measure
 * elapsed time to tell asynchronous from synchronous calls, and they ask HasAudioOutput first
 * because the expected results differ on a machine without a device.
 */
#include "layer/sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "test_root.h"
#include "win/sound.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// RIFF numbers are little-endian, whatever the host's order: 3307 is 0x0CEB and goes out as EB 0C
// 00 00.
void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Tag(Bytes& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}

// The defaults make a valid image: mono, 8 bits, 8000 Hz, a tenth of a second. The samples field
// counts bytes of sound, not frames, so with 16-bit stereo it need not be a multiple of the frame
// size.
struct WaveSpec {
  std::uint16_t format = 1, channels = 1, bits = 8, blockAlign = 1;
  std::uint32_t rate = 8000, fmtSize = 16;
  std::size_t samples = 800;
  std::int64_t riffAdjust = 0, dataAdjust = 0;  // lies in the length fields
  bool fmt = true, data = true, oddChunk = false;
};

// A RIFF WAVE image as the format lays it out, with length fields as given (true or not).
Bytes MakeWave(const WaveSpec& s) {
  Bytes body;
  Tag(body, "WAVE");
  if (s.oddChunk) {  // an odd-sized chunk before the sound, padded to even length
    Tag(body, "LIST");
    // The length says 3 while four bytes follow, because the pad byte is not counted. A parser
    // that ignores the padding would look for the next chunk one byte too early.
    Put32(body, 3);
    for (char c : {'a', 'b', 'c', '\0'}) body.push_back(static_cast<std::uint8_t>(c));
  }
  if (s.fmt) {
    Tag(body, "fmt ");
    Put32(body, s.fmtSize);
    Put16(body, s.format);
    Put16(body, s.channels);
    Put32(body, s.rate);
    Put32(body, s.rate * s.blockAlign);
    Put16(body, s.blockAlign);
    Put16(body, s.bits);
    // The fields above always take 16 bytes. A larger fmtSize adds zeros behind them, a smaller
    // one cuts from the end: 14 removes the two bytes of the sample size.
    if (s.fmtSize >= 16)
      body.resize(body.size() + (s.fmtSize - 16));
    else
      body.resize(body.size() - (16 - s.fmtSize));
  }
  if (s.data) {
    Tag(body, "data");
    // Added as signed 64-bit numbers, so a negative adjustment works before the result is narrowed
    // to the field.
    Put32(body, static_cast<std::uint32_t>(static_cast<std::int64_t>(s.samples) + s.dataAdjust));
    // A sawtooth around the 8-bit middle value 128, from 128 up to 128 + 15 * 4 = 188, so it fits
    // in a byte.
    for (std::size_t i = 0; i < s.samples; ++i) body.push_back(static_cast<std::uint8_t>(128 + (i % 16) * 4));
  }
  Bytes out;
  Tag(out, "RIFF");
  // The RIFF length counts what follows it, from "WAVE" on, and leaves out the 8 bytes of tag and
  // length.
  Put32(out, static_cast<std::uint32_t>(static_cast<std::int64_t>(body.size()) + s.riffAdjust));
  for (std::uint8_t byte : body) out.push_back(byte);
  return out;
}

TEST(ParseWave, ReadsMonoEightBitPcm) {
  const Bytes image = MakeWave({.rate = 11025, .samples = 3307, .oddChunk = true});
  const auto wave = layer::sys::ParseWave(image);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->sampleRate, 11025u);
  EXPECT_EQ(wave->channels, 1);
  EXPECT_EQ(wave->bitsPerSample, 8);
  EXPECT_EQ(wave->samples.size(), 3307u);
  // The samples are a view into the image, not a copy, so the image must outlive the parsed wave.
  // The sound is the last chunk here and therefore starts 3307 bytes before the end.
  EXPECT_EQ(wave->samples.data(), image.data() + image.size() - 3307);
  EXPECT_NEAR(wave->Seconds(), 0.3, 0.001);
  EXPECT_EQ(layer::sys::RiffImageLength(image.data()), image.size());
}

TEST(ParseWave, KeepsWholeFramesOfStereoSixteenBit) {
  const auto wave = layer::sys::ParseWave(MakeWave({.channels = 2, .bits = 16, .blockAlign = 4, .samples = 4003}));
  ASSERT_TRUE(wave);
  // A frame has 4 bytes, so of 4003 bytes 1000 whole frames remain and 3 bytes are dropped.
  EXPECT_EQ(wave->samples.size(), 4000u);
}

struct Malformed {
  const char* name;
  WaveSpec spec;
};

class ParseWaveRefuses : public ::testing::TestWithParam<Malformed> {};

// The prefix loop does not depend on the parameter, so it is tied to one name and runs once. The
// default image has 844 bytes, which makes prefixes of 0 to 843 bytes.
TEST_P(ParseWaveRefuses, Image) {
  const Bytes image = MakeWave(GetParam().spec);
  EXPECT_FALSE(layer::sys::ParseWave(image));
  // Every shorter prefix of a good image is refused too, without reading past it.
  if (std::string(GetParam().name) == "NotPcm") {
    const Bytes good = MakeWave({});
    for (std::size_t n = 0; n < good.size(); ++n) ASSERT_FALSE(layer::sys::ParseWave({good.data(), n})) << n;
  }
}

// ThreeChannels also sets blockAlign to 3, so that the channel count alone is at fault. For the
// default body of 836 bytes, RiffTooShort claims 796, which ends before the 800 sound bytes do.
// The names become parts of test names, so they must be unique and consist of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Sys, ParseWaveRefuses,
    ::testing::Values(Malformed{"NotPcm", {.format = 3}}, Malformed{"ThreeChannels", {.channels = 3, .blockAlign = 3}},
                      Malformed{"TwelveBits", {.bits = 12}}, Malformed{"BlockAlignWrong", {.blockAlign = 2}},
                      Malformed{"RateZero", {.rate = 0}}, Malformed{"FmtTooShort", {.fmtSize = 14}},
                      Malformed{"NoFmt", {.fmt = false}}, Malformed{"NoData", {.data = false}},
                      Malformed{"DataPastEnd", {.dataAdjust = 1}}, Malformed{"RiffPastEnd", {.riffAdjust = 2}},
                      Malformed{"RiffTooShort", {.riffAdjust = -40}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ParseWave, RefusesWhatIsNotRiffWave) {
  Bytes image = MakeWave({});
  image[8] = 'X';
  EXPECT_FALSE(layer::sys::ParseWave(image));
  EXPECT_EQ(layer::sys::RiffImageLength(image.data()), 0u);
  image = MakeWave({});
  // Byte 7 is the highest byte of the length, so 836 turns into 0x7F000344.
  image[7] = 0x7f;  // a RIFF length of about 2 GB is garbage
  EXPECT_EQ(layer::sys::RiffImageLength(image.data()), 0u);
}

using Clock = std::chrono::steady_clock;

double SecondsOf(const std::function<void()>& fn) {
  const auto start = Clock::now();
  fn();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class SndPlaySound : public FreshRoot {};

TEST_F(SndPlaySound, AsyncReturnsAtOnceAndSyncAfterTheSound) {
  const Bytes image = MakeWave({.rate = 8000, .samples = 12000});  // 1.5 s
  const bool device = layer::sys::HasAudioOutput();
  // An asynchronous sound in memory is played from the caller's buffer, so the image has to stay
  // alive until the call with a null name has stopped it.
  const char* sound = reinterpret_cast<const char*>(image.data());
  BOOL played = FALSE;
  // The limit lies below the 1.5 s of the sound, so a call that waited for the end would fail.
  EXPECT_LT(SecondsOf([&] { played = sndPlaySoundA(sound, SND_MEMORY | SND_NODEFAULT | SND_ASYNC); }), 1.2);
  EXPECT_EQ(played != FALSE, device);
  EXPECT_TRUE(sndPlaySoundA(nullptr, 0));

  const double took = SecondsOf([&] { played = sndPlaySoundA(sound, SND_MEMORY | SND_NODEFAULT); });
  EXPECT_EQ(played != FALSE, device);
  if (device) {
    // Half the length is enough to prove waiting and leaves room for devices that finish early;
    // the upper limit catches a hang.
    EXPECT_GT(took, 0.75);
    EXPECT_LT(took, 10.0);
  } else {
    EXPECT_LT(took, 1.2) << "without an audio device nothing waits";
  }
}

TEST_F(SndPlaySound, RefusesMalformedDataAndMissingFiles) {
  Bytes image = MakeWave({.format = 2});
  EXPECT_FALSE(sndPlaySoundA(reinterpret_cast<const char*>(image.data()), SND_MEMORY | SND_NODEFAULT | SND_ASYNC));
  const char junk[16] = "not a wave file";
  EXPECT_FALSE(sndPlaySoundA(junk, SND_MEMORY | SND_NODEFAULT));
  EXPECT_FALSE(sndPlaySoundA("C:\\nowhere\\begin.wav", SND_NODEFAULT | SND_ASYNC));

  image = MakeWave({.samples = 400});
  std::ofstream(driveC() / "begin.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  // The file was written in lower case and is asked for in upper case. Good data still plays only
  // with a device, so the expected answer follows HasAudioOutput.
  EXPECT_EQ(sndPlaySoundA("C:\\BEGIN.WAV", SND_NODEFAULT | SND_ASYNC) != FALSE, layer::sys::HasAudioOutput());
  EXPECT_TRUE(sndPlaySoundA(nullptr, 0));
}

}  // namespace
