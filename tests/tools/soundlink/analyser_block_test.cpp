// The analyser's block as the saver reads it, through the saver's own reader.

#include "analyser_block.h"

#include <gtest/gtest.h>

#include <bit>

#include "oruma_fixture.h"
#include "win/files.h"
#include "win/mapping.h"

namespace {

// Opens one shared memory block from both ends and checks that what the analyser writes is what
// the saver reads. OpenBoth makes analyser_ the writer and points the global SoundBlock at the
// same block through the saver's own opener. The tests then write through analyser_ and read back
// as raw bytes, fields or scaled levels. The last test builds a block by hand instead, to see it
// refused.
class AnalyserBlockTest : public OrumaTest {
 protected:
  // The analyser ends first, while the saver's view is still open. SoundBlock stays null in a test
  // that never calls OpenBoth, hence the check before closing.
  void TearDown() override {
    analyser_.reset();
    if (SoundBlock) CloseSoundLink(SoundBlock);
    SoundBlock = nullptr;
    OrumaTest::TearDown();
  }
  void OpenBoth() {
    std::string error;
    analyser_ = AnalyserBlock::Open(&error);
    ASSERT_NE(analyser_, nullptr) << error;
    SoundBlock = OpenSoundLink();
    ASSERT_NE(SoundBlock, nullptr);
  }
  std::unique_ptr<AnalyserBlock> analyser_;
};

TEST_F(AnalyserBlockTest, TheHeaderAndFieldsSitWhereTheSaverReadsThem) {
  OpenBoth();
  const auto* bytes = reinterpret_cast<const unsigned char*>(SoundBlock);
  // Puts a little-endian value together from single bytes. The literal offsets pin the layout
  // itself, so a field that moves fails here even when both sides agree on its new place.
  const auto u32 = [&](int at) {
    return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
  };
  EXPECT_EQ(u32(0), 510u);
  EXPECT_EQ(u32(4), 3u);
  EXPECT_EQ(bytes[440] | bytes[441] << 8, 2);           // analyserMajor
  EXPECT_EQ(bytes[442] | bytes[443] << 8, 3);           // analyserMinor
  EXPECT_NE(u32(502), 0u);                              // analyserRunning
  EXPECT_EQ(std::bit_cast<float>(u32(20)), FullScale);  // volumeFullScale
  EXPECT_EQ(std::bit_cast<float>(u32(32)), FullScale);  // bandFullScale
  EXPECT_NE(u32(24), 0u);                               // levelUnit
  EXPECT_TRUE(AnalyserRunning());

  SoundFrame frame;
  frame.left = 0.5f;
  frame.right = 0.25f;
  // The two ramps differ, so swapped channels or shifted bands would show: band 8 gets 8/16 = 0.5
  // on the left and 8/32 = 0.25 on the right.
  for (int k = 0; k < BandCount; ++k) {
    frame.leftBands[k] = static_cast<float>(k) / 16;
    frame.rightBands[k] = static_cast<float>(k) / 32;
  }
  analyser_->Publish(frame);
  EXPECT_EQ(std::bit_cast<float>(u32(12)), 50.0f);
  EXPECT_EQ(std::bit_cast<float>(u32(16)), 25.0f);
  // Four bytes a band: left band 8 is at 100 + 32 = 132, and the right bands begin 64 bytes after
  // the left ones.
  EXPECT_EQ(std::bit_cast<float>(u32(100 + 4 * 8)), 50.0f);  // left band 8
  EXPECT_EQ(std::bit_cast<float>(u32(164 + 4 * 8)), 25.0f);  // right band 8

  // The saver's levels, without automatic gain: fractions of full scale.
  Set(SoundBlock, AutoGain, 0);
  EXPECT_FLOAT_EQ(SoundLevel(SourceLeft), 0.5f);
  EXPECT_FLOAT_EQ(SoundLevel(SourceRight), 0.25f);
  // The volume is the mean of the channels: (0.5 + 0.25) / 2 = 0.375.
  EXPECT_FLOAT_EQ(SoundLevel(SourceVolume), 0.375f);
  for (int k = 0; k < BandCount; ++k)
    EXPECT_FLOAT_EQ(SoundLevel(SourceFirstBand + k), (frame.leftBands[k] + frame.rightBands[k]) / 2) << k;
  // With automatic gain the loudest so far is full scale.
  Set(SoundBlock, AutoGain, 1);
  // The same 0.375 now reads 1, being the loudest level so far.
  EXPECT_FLOAT_EQ(SoundLevel(SourceVolume), 1.0f);
}

TEST_F(AnalyserBlockTest, InfoSerialChangesExactlyWhenTheLinesChange) {
  OpenBoth();
  // The tests compare serials only for equal or different, so the size of a step is left open.
  const auto serial = [] { return Get(SoundBlock, infoSerial); };
  const auto line = [](BlockText field) {
    char text[InfoLineSize];
    GetText(SoundBlock, field, text);
    return std::string(text);
  };
  const std::int32_t start = serial();
  analyser_->SetInfo({"Title", "Artist", "Album"});
  EXPECT_NE(serial(), start);
  EXPECT_EQ(line(infoLine1), "Title");
  EXPECT_EQ(line(infoLine2), "Artist");
  EXPECT_EQ(line(infoLine3), "Album");
  const std::int32_t first = serial();
  analyser_->SetInfo({"Title", "Artist", "Album"});
  EXPECT_EQ(serial(), first);
  analyser_->SetInfo({"Title", "Artist", "Other album"});
  EXPECT_NE(serial(), first);
  analyser_->SetInfo({std::string(100, 'x'), "", ""});  // cut to the line's 63 characters
  EXPECT_EQ(line(infoLine1), std::string(63, 'x'));
  EXPECT_EQ(line(infoLine3), "");
}

TEST_F(AnalyserBlockTest, EndingClearsRunningAndTheLevels) {
  OpenBoth();
  SoundFrame loud;
  loud.left = loud.right = 1.0f;
  loud.leftBands.fill(1.0f);
  analyser_->Publish(loud);
  // The saver's view keeps the block alive after the analyser has gone, so what it left behind can
  // still be read.
  analyser_.reset();
  EXPECT_EQ(Get(SoundBlock, analyserRunning), 0);
  EXPECT_EQ(Get(SoundBlock, leftLevel), 0.0f);
  EXPECT_EQ(BandLevel(SoundBlock, 0, 3), 0.0f);
  EXPECT_EQ(Get(SoundBlock, blockSize), SoundBlockSize);  // the saver's block stays as it was
  EXPECT_EQ(Get(SoundBlock, saverMajor), 3);

  // The signal path clears the flag without letting go of the block.
  std::string error;
  analyser_ = AnalyserBlock::Open(&error);
  ASSERT_NE(analyser_, nullptr) << error;
  EXPECT_NE(Get(SoundBlock, analyserRunning), 0);
  // analyser_ is still open here, so the cleared flag comes from this call and not from the
  // destructor.
  MarkAnalyserEnded();
  EXPECT_EQ(Get(SoundBlock, analyserRunning), 0);
}

TEST_F(AnalyserBlockTest, ABlockOfAnotherLayoutIsLeftAlone) {
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, SoundBlockSize, SoundBlockName);
  ASSERT_NE(mapping, nullptr);
  auto* other = static_cast<SharedSoundBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  Set(other, blockSize, SoundBlockSize);
  // The size is right and only the version differs, so the refusal must come from the version.
  Set(other, layoutVersion, 2);
  std::string error;
  EXPECT_EQ(AnalyserBlock::Open(&error), nullptr);
  EXPECT_NE(error.find("another layout"), std::string::npos);
  // A refused block must not be written to: the version stays 2, and the analyser's fields keep
  // the zeros a new mapping starts with.
  EXPECT_EQ(Get(other, layoutVersion), 2);
  EXPECT_EQ(Get(other, analyserRunning), 0);
  EXPECT_EQ(Get(other, analyserMajor), 0);
  UnmapViewOfFile(other);
  CloseHandle(mapping);
}

}  // namespace
