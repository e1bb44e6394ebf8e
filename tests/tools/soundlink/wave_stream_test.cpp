// The WAVE reader: the sample formats it decodes, streams of unknown length, and inputs it
// refuses.

#include "wave_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_signals.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Byte-level tests for a WAVE reader. Builder appends little-endian fields, Fmt and Wave assemble
// them into a format chunk and a whole file image, and the fixture writes that image to a
// temporary file, opens it and drains the stream into one vector. Declared sizes and alignments
// are passed separately from the real bytes, so a case can make a header disagree with its
// content.
struct Builder {
  Bytes b;
  Builder& Tag(const char* t) {
    b.insert(b.end(), t, t + 4);
    return *this;
  }
  Builder& U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Builder& U16(std::uint32_t v) {
    for (int i = 0; i < 2; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Builder& Raw(const Bytes& bytes) {
    b.insert(b.end(), bytes.begin(), bytes.end());
    return *this;
  }
};

// The format chunk: tag, channels, rate, bits (block alignment from them unless given).
Bytes Fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, int align = -1,
          std::uint16_t subFormat = 0) {
  Builder f;
  const auto blockAlign = static_cast<std::uint16_t>(align >= 0 ? align : channels * bits / 8);
  f.Tag("fmt ")
      .U32(subFormat ? 40 : 16)
      .U16(tag)
      .U16(channels)
      .U32(rate)
      .U32(rate * blockAlign)
      .U16(blockAlign)
      .U16(bits);
  // The extension brings the chunk to its declared 40 bytes: 16 basic, 2 for the size field, and
  // the 22 it announces (2 valid bits, 4 channel mask, 16 sub-format). Only the first two
  // sub-format bytes carry the format code.
  if (subFormat) {
    f.U16(22).U16(bits).U32(3).U16(subFormat);
    for (int i = 0; i < 14; ++i) f.b.push_back(0);
  }
  return f.b;
}

// `dataLength` goes into the header as given and is not checked against `data`, which lets a test
// declare less than it supplies, or an unknown length.
Bytes Wave(const Bytes& fmt, const Bytes& data, std::uint32_t dataLength) {
  Builder w;
  w.Tag("RIFF").U32(0xFFFFFFFF).Tag("WAVE").Raw(fmt);
  w.Tag("LIST").U32(3).Raw({1, 2, 3, 0});  // an odd chunk, padded, to skip
  w.Tag("data").U32(dataLength).Raw(data);
  return w.b;
}

class WaveStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    path_ = fs::temp_directory_path() / ("soundlink-wave-" + std::to_string(::getpid()) + ".wav");
  }
  void TearDown() override { fs::remove(path_); }
  std::unique_ptr<WaveStream> Open(const Bytes& bytes, std::string* error) {
    // The temporary ofstream is destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before the reader opens it. Each call replaces the previous content.
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return WaveStream::Open(path_.string(), error);
  }
  // Read counts frames, not floats, hence the 2 * n; a count of 0 ends the loop.
  Samples ReadAll(WaveStream& stream) {
    Samples all;
    Samples chunk(2 * 3);  // a few frames a call, so reads cross frame edges
    while (std::size_t n = stream.Read(chunk)) all.insert(all.end(), chunk.begin(), chunk.begin() + 2 * n);
    return all;
  }
  fs::path path_;
};

struct Decoding {
  const char* name;
  Bytes fmt;
  Bytes data;
  Samples expected;  // interleaved stereo
};

TEST_F(WaveStreamTest, DecodesEachSampleFormat) {
  float half = 0.5f, minusOne = -1.0f, tooLoud = 3.0f;
  double quarter = 0.25;
  // memcpy takes the host's byte order, which matches the file's only on a little-endian machine.
  Bytes f32(12), f64(8);
  std::memcpy(f32.data(), &half, 4);
  std::memcpy(f32.data() + 4, &minusOne, 4);
  std::memcpy(f32.data() + 8, &tooLoud, 4);
  std::memcpy(f64.data(), &quarter, 8);
  // The expected values are exact binary fractions, so they compare with plain equality. In 8-bit,
  // 192 gives (192 - 128) / 128 = 0.5; in 16-bit, 0x4000 gives 16384 / 32768 = 0.5. Mono is
  // repeated on both sides, and of three channels the first two are kept.
  const std::vector<Decoding> cases = {
      {"8-bit mono", Fmt(1, 1, 8000, 8), {128, 192, 0}, {0, 0, 0.5f, 0.5f, -1, -1}},
      {"16-bit stereo", Fmt(1, 2, 44100, 16), {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
      {"24-bit mono", Fmt(1, 1, 48000, 24), {0x00, 0x00, 0x40}, {0.5f, 0.5f}},
      {"32-bit stereo", Fmt(1, 2, 48000, 32), {0, 0, 0, 0x40, 0, 0, 0, 0x80}, {0.5f, -1.0f}},
      {"float mono, clipped", Fmt(3, 1, 48000, 32), f32, {0.5f, 0.5f, -1, -1, 1, 1}},
      {"double mono", Fmt(3, 1, 48000, 64), f64, {0.25f, 0.25f}},
      {"extensible PCM, 3 channels", Fmt(0xFFFE, 3, 48000, 16, -1, 1), {0, 0x40, 0, 0x20, 0, 0x10}, {0.5f, 0.25f}},
      {"a cut frame is dropped", Fmt(1, 2, 8000, 16), {0, 0x40, 0, 0x40, 0, 0x40}, {0.5f, 0.5f}},
  };
  for (const Decoding& c : cases) {
    std::string error;
    auto stream = Open(Wave(c.fmt, c.data, static_cast<std::uint32_t>(c.data.size())), &error);
    ASSERT_NE(stream, nullptr) << c.name << ": " << error;
    EXPECT_EQ(ReadAll(*stream), c.expected) << c.name;
  }
}

// A frame is 4 bytes here. A length of 8 stops after 2 frames, or 4 samples; an unknown length
// runs to the end of the file, so all 12 bytes give 3 frames, or 6 samples.
TEST_F(WaveStreamTest, TheDataLengthBoundsTheStreamUnlessItIsUnknown) {
  const Bytes data = {0, 0x40, 0, 0x40, 0, 0x40, 0, 0x40, 0xAA, 0xBB, 0xCC, 0xDD};  // 2 frames + trailing bytes
  std::string error;
  auto bounded = Open(Wave(Fmt(1, 2, 8000, 16), data, 8), &error);
  ASSERT_NE(bounded, nullptr) << error;
  EXPECT_EQ(ReadAll(*bounded).size(), 4u);
  for (std::uint32_t unknown : {0u, 0xFFFFFFFFu}) {
    auto stream = Open(Wave(Fmt(1, 2, 8000, 16), data, unknown), &error);
    ASSERT_NE(stream, nullptr) << error;
    EXPECT_EQ(ReadAll(*stream).size(), 6u) << unknown;
    EXPECT_EQ(stream->SampleRate(), 8000u);
  }
}

TEST_F(WaveStreamTest, RefusesWhatItCannotRead) {
  Builder noFormat;
  noFormat.Tag("RIFF").U32(100).Tag("WAVE").Tag("data").U32(4).U32(0);
  Builder dataFirst;
  dataFirst.Tag("RIFF").U32(100).Tag("WAVE").Tag("data").U32(4).U32(0).Raw(Fmt(1, 1, 8000, 16));
  // The chunk promises 16 bytes but the file ends after 2.
  Builder cutFormat;
  cutFormat.Tag("RIFF").U32(100).Tag("WAVE").Tag("fmt ").U32(16).U16(1);
  // The Wave cases declare a data length of 0, which the test above accepts as unknown, so it is
  // the format that gets them refused. Explicit alignments keep the fault to one field: "no
  // channels" would otherwise also have an alignment of 0.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"not RIFF", Builder().Tag("RIFX").U32(4).Tag("WAVE").b},
      {"no format", noFormat.b},
      {"data before format", dataFirst.b},
      {"format cut short", cutFormat.b},
      {"no data", Builder().Tag("RIFF").U32(28).Tag("WAVE").Raw(Fmt(1, 1, 8000, 16)).b},
      {"ADPCM", Wave(Fmt(2, 1, 8000, 4, 256), {}, 0)},
      {"12 bits", Wave(Fmt(1, 1, 8000, 12, 2), {}, 0)},
      {"float of 16 bits", Wave(Fmt(3, 1, 8000, 16), {}, 0)},
      {"no channels", Wave(Fmt(1, 0, 8000, 16, 2), {}, 0)},
      {"17 channels", Wave(Fmt(1, 17, 8000, 16), {}, 0)},
      {"rate 0", Wave(Fmt(1, 1, 0, 16), {}, 0)},
      {"block alignment wrong", Wave(Fmt(1, 2, 8000, 16, 2), {}, 0)},
  };
  for (const auto& [name, bytes] : cases) {
    std::string error;
    EXPECT_EQ(Open(bytes, &error), nullptr) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  // This calls the reader directly because the fixture's Open would create the file first.
  std::string error;
  EXPECT_EQ(WaveStream::Open((path_.parent_path() / "no-such-file.wav").string(), &error), nullptr);
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
