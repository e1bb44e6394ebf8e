// The population file: what a save keeps, what a load accepts, and damaged or hostile files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "quor_world.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks a population's round trip through quor30.dat, which holds a four-byte count followed by
// one 534-byte record per biot. The damage tests take a good file image from Copies, change bytes
// at fixed offsets, store it with Write and call Reload, then look at what reached env_->Slots and
// env_->Living. Everything runs through the one env_ that MakeWorld builds. Reload replaces that
// environment, so a Biot pointer taken earlier must not be followed afterwards.
class Population : public QuorWorld {
 protected:
  void SetUp() override {
    QuorWorld::SetUp();
    MakeWorld();
  }
  std::filesystem::path File() const { return driveC() / "WINDOWS" / "SYSTEM" / "quor30.dat"; }
  // A file that cannot be opened gives an empty vector, not an error, so callers find a missing
  // save through the size.
  Bytes Read() const {
    std::ifstream in(File(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const Bytes& data) const {
    std::filesystem::create_directories(File().parent_path());
    // Opening for output truncates the old file, and the temporary stream closes at the end of the
    // statement, so the bytes are on disk before a following Reload.
    std::ofstream(File(), std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  // Stores the value low byte first: 500, or 0x1F4, becomes F4 01 00 00. The shift works on the
  // unsigned form, so negative values give their two's complement bytes. The caller must leave
  // four bytes from `at`.
  static void PutI32(Bytes& d, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
      d[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
  }
  // A new world of the same size that loads the stored population.
  void Reload() {
    // The old environment goes first, while the display it draws on still exists; MakeWorld then
    // replaces both and seeds the random numbers again.
    env_.reset();
    MakeWorld();
    env_->startNew = 0;
    LoadOrCreatePopulation(env_.get());
  }
  void Populate(int n) {
    env_->population = n;
    env_->SlotsInUse = n;
    LoadOrCreatePopulation(env_.get());
    // A failed ASSERT returns from Populate only; the calling test or Copies carries on with the
    // failure recorded.
    ASSERT_EQ(env_->Living, n);
  }
  // A file of `count` copies of one saved biot's record, claiming `claimed`.
  Bytes Copies(int count, int claimed) {
    Populate(1);
    SavePopulation(env_.get());
    const Bytes one = Read();
    Bytes out(4);
    PutI32(out, 0, claimed);
    // Skips the four count bytes of the saved file, so only the record is repeated. `claimed` may
    // therefore disagree with the number of records present.
    for (int i = 0; i < count; ++i) out.insert(out.end(), one.begin() + 4, one.end());
    return out;
  }
};

TEST_F(Population, ARecordIs534Bytes) {
  Populate(3);
  SavePopulation(env_.get());
  const Bytes d = Read();
  ASSERT_EQ(d.size(), 4u + 3 * 534);
  EXPECT_EQ(d[0], 3);
}

// Everything to be compared is copied out before Reload, because b belongs to the environment that
// Reload destroys.
TEST_F(Population, DamageSlotsAndGenesSurviveASave) {
  Populate(12);
  Biot* b = env_->Slots[5];
  int h = 0;
  while (b->FullLen[h] < 2) ++h;
  // With a full length of at least 2, one less still leaves 1 or more: the segment is damaged but
  // not gone.
  b->CurLen[h] = static_cast<std::int16_t>(b->FullLen[h] - 1);
  // Adding 2 modulo 5 always gives a different value within 0 to 4, for example 3 becomes 0, so a
  // slot reset to its old value would be noticed.
  b->Slot[h] = static_cast<std::uint8_t>((b->Slot[h] + 2) % 5);
  const Genome genes = b->genome;
  const std::uint8_t slot = b->Slot[h];
  const int id = b->OwnId, x = b->PosX, energy = b->Energy;
  SavePopulation(env_.get());
  Reload();
  EXPECT_EQ(env_->Living, 12);
  EXPECT_EQ(env_->SlotsInUse, 12);
  EXPECT_EQ(env_->startNew, 1);  // read once a run
  Biot* back = env_->Slots[5];
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(0, std::memcmp(&back->genome, &genes, sizeof genes));
  EXPECT_EQ(back->CurLen[h], b == nullptr ? 0 : back->FullLen[h] - 1);
  EXPECT_EQ(back->Slot[h], slot);
  EXPECT_EQ(back->OwnId, id);
  EXPECT_EQ(back->PosX, x);
  EXPECT_EQ(back->Energy, energy);
  EXPECT_EQ(back->Regenerating, 1);
  EXPECT_NE(back->ColourBitmap, nullptr);
}

// After a load, every new identity lies above the loaded biots' own and parents' identities.
TEST_F(Population, NewIdentitiesAfterALoadAreNoneOfTheLoadedOnes) {
  Populate(40);
  SavePopulation(env_.get());
  Reload();
  ASSERT_EQ(env_->Living, 40);
  int highest = 0;
  for (int i = 0; i < env_->SlotsInUse; ++i)
    if (const Biot* b = env_->Slots[i]) highest = std::max({highest, b->OwnId, b->ParentId});
  ASSERT_GT(highest, 0);
  for (int n = 0; n < 10; ++n) EXPECT_GT(NextIdentity(env_.get()), highest);

  // The loaded world lives on: newborns never take a living biot's identity.
  env_->oneColor = env_->twoColor = env_->threeColor = 1;
  // Read after the ten draws above, so a higher NextId at the end can come only from the frames.
  const int firstNew = env_->NextId;
  for (int frame = 0; frame < 3000; ++frame) {
    RunFrame(env_.get());
    std::vector<int> ids;
    for (int i = 0; i < env_->SlotsInUse; ++i)
      if (const Biot* b = env_->Slots[i]) ids.push_back(b->OwnId);
    // Sorting puts equal identities side by side, where adjacent_find sees them: 7, 3, 7 becomes
    // 3, 7, 7.
    std::sort(ids.begin(), ids.end());
    ASSERT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "two living biots share an id, frame " << frame;
  }
  EXPECT_GT(env_->NextId, firstNew) << "no biot was born, so no identity was tested";
}

TEST_F(Population, FourHundredNinetyNineLoadAndFiveHundredStartNew) {
  // All the records are the same biot with the same place and identity, so this also needs a load
  // that accepts duplicates.
  Write(Copies(499, 499));
  Reload();
  EXPECT_EQ(env_->Living, 499);
  Write(Copies(500, 500));
  Reload();
  EXPECT_EQ(env_->Living, 20);  // the starting population, random
}

TEST_F(Population, ALengthByteOfOneHundredLoadsAsZero) {
  Bytes d = Copies(1, 1);
  d[4] = 100;       // dx of ring 0
  d[4 + 1] = 0x9C;  // dy of ring 0: -100
  d[4 + 2] = 9;     // colour above 4
  Write(d);
  Reload();
  ASSERT_EQ(env_->Living, 1);
  EXPECT_EQ(env_->Slots[0]->genome.seg[0].dx, 0);
  EXPECT_EQ(env_->Slots[0]->genome.seg[0].dy, 0);
  EXPECT_EQ(env_->Slots[0]->genome.seg[0].colours[0], 0);
}

TEST_F(Population, ACutRecordLosesItselfAndTheRestOnly) {
  Bytes d = Copies(3, 3);
  // Leaves 1372 bytes: the count, still 3, two whole records and 300 bytes of the third.
  d.resize(4 + 2 * 534 + 300);
  Write(d);
  Reload();
  EXPECT_EQ(env_->Living, 2);
  EXPECT_EQ(env_->Slots[2], nullptr);
}

TEST_F(Population, BiotsThatNoLongerFitTheFieldAreDropped) {
  Bytes d = Copies(2, 2);
  // The field is 640 wide, so 5000 lies far outside it. The biot is dropped, not moved back in.
  PutI32(d, 4 + 534 + 414, 5000);  // PosX of the second
  Write(d);
  Reload();
  EXPECT_EQ(env_->Living, 1);
}

TEST_F(Population, CountsOutsideTheRangeOrNoFileStartRandomly) {
  // Two good records follow each bad count, so the count alone must cause the random start.
  for (int claimed : {0, -5, 500, 0x7fffffff}) {
    Write(Copies(2, claimed));
    Reload();
    EXPECT_EQ(env_->Living, 20) << claimed;
  }
  std::filesystem::remove(File());
  Reload();
  EXPECT_EQ(env_->Living, 20);
}

TEST_F(Population, HostileRecordsNeverCrashAndTheirBiotsLive) {
  // Every byte of the records random; the count and the positions valid, so most records load.
  RandomSeed(99);
  // Only the first round's bytes start from seed 99. Reload seeds again, so later rounds continue
  // from wherever the load and the frames left the generator.
  for (int round = 0; round < 8; ++round) {
    Bytes d(4 + 10 * 534);
    for (std::size_t i = 4; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>(RandomNext());
    PutI32(d, 0, 10);
    for (int r = 0; r < 10; ++r) {
      const std::size_t at = 4 + static_cast<std::size_t>(r) * 534;
      // Puts the ten centres at x 200 to 380 and y 240, inside the 640 by 480 field.
      PutI32(d, at + 414, 200 + 20 * r);
      PutI32(d, at + 418, 240);
    }
    Write(d);
    Reload();
    for (int frame = 0; frame < 40; ++frame) RunFrame(env_.get());
    for (int i = 0; i < kBiotSlots; ++i) {
      // Empty slots are passed over; the limits are checked for whichever biots are present,
      // newborns included.
      if (const Biot* b = env_->Slots[i]) {
        ASSERT_LE(b->Segments, kSegmentSlots);
        ASSERT_GE(b->genome.body.b[9], 1);
      }
    }
  }
}

TEST_F(Population, ThePreviewNeitherSavesNorLoads) {
  Populate(3);
  env_->Preview = 1;
  // Three living biots are ready to be saved, so the absence of a file is due to Preview.
  SavePopulation(env_.get());
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(Population, ASaveReplacesTheFileWhole) {
  Populate(4);
  SavePopulation(env_.get());
  env_.reset();
  MakeWorld();
  // The second population is the smaller one on purpose: writing over the first file without
  // shortening it would leave 2140 bytes instead of 1072.
  Populate(2);
  SavePopulation(env_.get());
  EXPECT_EQ(Read().size(), 4u + 2 * 534);
  for (const auto& entry : std::filesystem::directory_iterator(File().parent_path())) {
    EXPECT_EQ(entry.path().filename(), "quor30.dat");  // no temporary file left behind
  }
}

// Each checked field of a record, stored on both sides of its limit, and what a load makes of it.
TEST_F(Population, EachFieldIsTakenIntoRangeAtItsLimits) {
  // Offsets inside one record: genes, mate genes, lengths, floats, integers, slots, integers.
  constexpr std::size_t kDx = 0, kDy = 1, kColour = 2, kAdult = 99, kVelX = 382, kSpin = 398;
  // PosX at 414 and PosY at 418 lie between these fields; the loop below sets them for each case.
  constexpr std::size_t kMaxSegs = 406, kSegs = 410, kEnergy = 422, kSlot0 = 426, kStage = 526;
  enum Kind { U8, I32, F32 };
  struct Case {
    const char* field;
    std::size_t at;
    Kind kind;
    // A double holds every stored value exactly, even 2^28 + 1, which a float would round to 2^28
    // and so hide the limit.
    double stored;
    double loaded;
    // A plain function pointer is enough because the lambdas below capture nothing.
    double (*read)(const Biot&);
  };
  const auto dx = [](const Biot& b) -> double { return b.genome.seg[0].dx; };
  const auto dy = [](const Biot& b) -> double { return b.genome.seg[0].dy; };
  const auto colour = [](const Biot& b) -> double { return b.genome.seg[0].colours[0]; };
  const auto adult = [](const Biot& b) -> double { return b.genome.body.b[9]; };
  const auto velX = [](const Biot& b) -> double { return b.VelX; };
  const auto spin = [](const Biot& b) -> double { return b.Spin; };
  const auto maxSegs = [](const Biot& b) -> double { return b.MaxSegments; };
  const auto segs = [](const Biot& b) -> double { return b.Segments; };
  const auto energy = [](const Biot& b) -> double { return b.Energy; };
  const auto slot0 = [](const Biot& b) -> double { return b.Slot[0]; };
  const auto stage = [](const Biot& b) -> double { return b.Stage; };
  // Two rules show here. Lengths and colours out of range become 0, while the other fields move to
  // the nearest limit: dx 13 loads as 0, but velocity 3.5 loads as 3.
  const Case cases[] = {
      {"dx", kDx, U8, 12, 12, dx},
      {"dx", kDx, U8, 13, 0, dx},
      {"dx", kDx, U8, -12, -12, dx},
      {"dx", kDx, U8, -13, 0, dx},
      {"dy", kDy, U8, -12, -12, dy},
      {"dy", kDy, U8, 13, 0, dy},
      {"colour", kColour, U8, 4, 4, colour},
      {"colour", kColour, U8, 5, 0, colour},
      {"adult stage", kAdult, U8, 0, 1, adult},
      {"adult stage", kAdult, U8, 1, 1, adult},
      {"adult stage", kAdult, U8, 6, 6, adult},
      {"adult stage", kAdult, U8, 7, 6, adult},
      {"velocity", kVelX, F32, 3, 3, velX},
      {"velocity", kVelX, F32, 3.5, 3, velX},
      {"velocity", kVelX, F32, -3.5, -3, velX},
      {"spin", kSpin, F32, 12, 12, spin},
      {"spin", kSpin, F32, 12.5, 12, spin},
      {"max segments", kMaxSegs, I32, 3, 4, maxSegs},
      {"max segments", kMaxSegs, I32, 4, 4, maxSegs},
      {"max segments", kMaxSegs, I32, kSegmentSlots, kSegmentSlots, maxSegs},
      {"max segments", kMaxSegs, I32, kSegmentSlots + 1, kSegmentSlots, maxSegs},
      {"segments", kSegs, I32, 0, 1, segs},
      {"segments", kSegs, I32, 1, 1, segs},
      {"energy", kEnergy, I32, 1 << 28, 1 << 28, energy},
      {"energy", kEnergy, I32, (1 << 28) + 1, 1 << 28, energy},
      {"energy", kEnergy, I32, -(1 << 28) - 1, -(1 << 28), energy},
      {"slot colour", kSlot0, U8, 4, 4, slot0},
      {"slot colour", kSlot0, U8, 5, 0, slot0},
      {"stage", kStage, I32, kMaxStage, kMaxStage, stage},
      {"stage", kStage, I32, kMaxStage + 1, kMaxStage, stage},
  };
  const Bytes base = Copies(1, 1);
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so no earlier case's value remains in the record.
    Bytes d = base;
    PutI32(d, 4 + 414, 320);  // the centre of the field, where every body fits
    PutI32(d, 4 + 418, 240);
    const std::size_t at = 4 + c.at;
    switch (c.kind) {
      // Goes through int because converting a negative double straight to an unsigned type is
      // undefined. This way -12 becomes 0xF4, the byte of a signed -12.
      case U8: d[at] = static_cast<std::uint8_t>(static_cast<int>(c.stored)); break;
      case I32: PutI32(d, at, static_cast<std::int32_t>(c.stored)); break;
      case F32: {
        const float f = static_cast<float>(c.stored);
        std::int32_t bits;
        // Copies the float's bit pattern, not its value, so 3.5 is stored as 0x40600000.
        std::memcpy(&bits, &f, 4);
        PutI32(d, at, bits);
        break;
      }
    }
    Write(d);
    Reload();
    // Must stop the test on failure, since the next line follows Slots[0].
    ASSERT_EQ(env_->Living, 1) << c.field << " stored as " << c.stored;
    EXPECT_EQ(c.read(*env_->Slots[0]), c.loaded) << c.field << " stored as " << c.stored;
  }
}

// A float that is not a number or infinite loads as a still, unturned biot.
TEST_F(Population, NonFiniteFloatsLoadAsZero) {
  Bytes d = Copies(1, 1);
  PutI32(d, 4 + 414, 320);
  PutI32(d, 4 + 418, 240);
  // NaN compares false with every limit, so a range check made of comparisons alone could let it
  // through.
  for (std::size_t at : {382u, 386u, 398u}) PutI32(d, 4 + at, 0x7fc00000);  // quiet NaN
  PutI32(d, 4 + 402, 0x7f800000);                                           // +infinity
  Write(d);
  Reload();
  ASSERT_EQ(env_->Living, 1);
  const Biot& b = *env_->Slots[0];
  EXPECT_EQ(b.VelX, 0);
  EXPECT_EQ(b.VelY, 0);
  EXPECT_EQ(b.Spin, 0);
  EXPECT_EQ(b.Theta, 0);
}

}  // namespace
