// The Stain module: its picture, the spread from the centre line to the edges in the same
// ring, the hold, a node under the field rule, the weighted rule in 64 bits, and a run without
// its buffers.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "module_picture.h"
#include "oruma_fixture.h"
#include "win/crt.h"

namespace {

using StainTest = OrumaTest;

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // included
  bool operator==(const Box&) const = default;
};

Box PaintedBox(const support::IndexedPicture& p) {
  Box b;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (p.indices[static_cast<std::size_t>(y * p.width + x)] == 0) continue;
      b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
    }
  }
  return b;
}

bool AllPainted(const support::IndexedPicture& p) {
  return std::none_of(p.indices.begin(), p.indices.end(), [](std::uint8_t v) { return v == 0; });
}

// The nodes a stain starts with when every control is set: after the two stripe factors, x, y
// and colour for each node (the generator seeded again just before the module starts).
struct NodeDraw {
  int x, y, colour;
};
std::vector<NodeDraw> NodesOf(unsigned seed, int nodes, int width, int height) {
  crt::srand(seed);
  crt::rand();
  crt::rand();
  std::vector<NodeDraw> out;
  for (int k = 0; k < nodes; ++k) {
    NodeDraw n{};
    n.x = crt::rand() % (width - 1 - 8) + 4;
    n.y = crt::rand() % (height - 1 - 8) + 4;
    n.colour = (k & 1) ? crt::rand() % 59 : 235 - crt::rand() % 59;
    out.push_back(n);
  }
  return out;
}

TEST_F(StainTest, Picture) {
  EXPECT_TRUE(support::MatchesGolden("oruma/golden/stain", ModulePicture(ModuleStain, 30)));
}

TEST_F(StainTest, SpreadsFromTheCentreLineAndReachesAllEdgesInTheSameRing) {
  struct Case {
    int width, height;
    Box afterOneStep;  // four rings around the line through the centre
  };
  // Wide: the line (100, 100)..(220, 100); rows are stretched one pixel to the right, the
  // bottom row starts one to the left. Tall: the line (100, 100)..(100, 220).
  const Case cases[] = {{320, 200, {96, 97, 224, 103}}, {200, 320, {96, 97, 104, 223}}};
  for (const Case& c : cases) {
    ModuleRun run(ModuleStain, c.width, c.height, 6);
    ModuleRecord& r = run.Record();
    EXPECT_EQ(r.step(&r), 0);
    EXPECT_TRUE(PaintedBox(PictureOf(run)) == c.afterOneStep) << c.width << "x" << c.height;
    // 101 rings: 25 steps leave the outermost ring, the 26th completes the image, and the
    // finished image is held.
    for (int k = 1; k < 25; ++k) ASSERT_EQ(r.step(&r), 0);
    EXPECT_FALSE(AllPainted(PictureOf(run)));
    EXPECT_EQ(r.step(&r), 0);
    EXPECT_TRUE(AllPainted(PictureOf(run))) << c.width << "x" << c.height;
    EXPECT_EQ(r.step(&r), GiveUpFrame);
  }
}

TEST_F(StainTest, AFieldRulePixelOnANodeIsIndexZero) {
  const unsigned seed = 9;
  ModuleRun run(ModuleStain, 320, 200, 1, [&](ModuleRecord& r) {
    r.value[0] = 3;
    r.value[2] = 5;
    crt::srand(seed);
  });
  run.Frames(30);
  const auto picture = PictureOf(run);
  // A row is stretched over one pixel more (a bottom row starting one pixel to the left), so
  // the rule at x shows at x - 1, x or x + 1.
  for (const NodeDraw& n : NodesOf(seed, 3, 320, 200)) {
    const std::size_t at = static_cast<std::size_t>(n.y * 320 + n.x);
    EXPECT_TRUE(picture.indices[at - 1] == 10 || picture.indices[at] == 10 || picture.indices[at + 1] == 10)
        << n.x << "," << n.y;
  }
}

TEST_F(StainTest, TheWeightedRuleHoldsOnScreensWhoseSumsPass32Bits) {
  // At 1920x1200 the colour-weighted squared distances of four nodes can add up past 2^31 in a
  // corner; the index must still be the weighted mean of the colours.
  const int w = 1920, h = 1200;
  const int corners[4][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
  auto sums = [&](const std::vector<NodeDraw>& nodes, const int* p, std::int64_t& weighted, std::int64_t& total) {
    weighted = total = 0;
    for (const NodeDraw& n : nodes) {
      const std::int64_t d = std::int64_t{p[0] - n.x} * (p[0] - n.x) + std::int64_t{p[1] - n.y} * (p[1] - n.y);
      weighted += n.colour * d;
      total += d;
    }
  };
  // A seed whose nodes pass 2^31 in some corner.
  unsigned seed = 1;
  for (bool past = false; !past; ++seed) {
    for (const auto& p : corners) {
      std::int64_t weighted, total;
      sums(NodesOf(seed, 4, w, h), p, weighted, total);
      past = past || weighted > INT32_MAX;
    }
    if (past) break;
  }
  ModuleRun run(ModuleStain, w, h, 1, [&](ModuleRecord& r) {
    r.value[0] = 4;
    r.value[2] = 1;
    crt::srand(seed);
  });
  run.Frames(152);  // 601 rings
  const auto picture = PictureOf(run);
  const auto nodes = NodesOf(seed, 4, w, h);
  for (const auto& p : corners) {
    std::int64_t weighted, total;
    sums(nodes, p, weighted, total);
    const int expected = static_cast<int>(weighted / (total >> 2) % 236);
    EXPECT_EQ(picture.indices[static_cast<std::size_t>(p[1] * w + p[0])], 10 + expected) << p[0] << "," << p[1];
  }
}

TEST_F(StainTest, WithoutItsBuffersItDrawsNothing) {
  ModuleRun run(ModuleStain, 320, 200, 1);
  ModuleRecord& r = run.Record();
  r.destroy(&r);
  // A width whose distance table no 32-bit program could hold.
  const int width = r.width;
  r.width = 1 << 28;
  testing::internal::CaptureStderr();
  r.create(&r);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not allocate buffers"), std::string::npos);
  r.start(&r);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(r.step(&r), 0);
  r.width = width;
  EXPECT_EQ(PaintedBox(PictureOf(run)), Box{});
}

}  // namespace
