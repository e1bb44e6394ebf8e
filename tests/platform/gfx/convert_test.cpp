// The palette-index conversion kernels: every kernel writes exactly the portable kernel's
// pixels, for every row length and alignment, and nothing past the row.

#include "convert.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using layer::gfx::IndexTable;
using Kernel = void (*)(const IndexTable&, const std::uint8_t*, std::uint32_t*, int);

// Random 24-bit colour tables feed both tests: the first pins the portable kernel to a plain table
// lookup, and the second uses that kernel as the reference for the VBMI one. Fixed seeds make a
// failure repeat with the same table and indices.
std::array<std::uint32_t, 256> RandomColours(std::mt19937& rng) {
  std::array<std::uint32_t, 256> colours{};
  for (auto& c : colours) c = rng() & 0xffffffu;
  return colours;
}

TEST(Convert, PortableKernelLooksEveryIndexUpAsOpaque) {
  std::mt19937 rng(1);
  const auto colours = RandomColours(rng);
  const IndexTable table(colours);
  std::vector<std::uint8_t> src(256);
  // Descending indices keep position and index apart: position 0 holds 255, so dst[0] must be
  // colour 255 with its top byte set.
  for (int i = 0; i < 256; ++i) src[i] = static_cast<std::uint8_t>(255 - i);
  std::vector<std::uint32_t> dst(256);
  IndexTable::ConvertPortable(table, src.data(), dst.data(), 256);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(dst[i], colours[255 - i] | 0xff000000u) << i;
}

TEST(Convert, VectorKernelMatchesPortableForEveryLengthAndAlignment) {
  if (!IndexTable::HasVbmi()) GTEST_SKIP() << "this processor has no AVX-512 VBMI";
  std::mt19937 rng(2);
  const IndexTable table(RandomColours(rng));
  constexpr std::uint32_t kGuard = 0xdeadbeefu;
  std::vector<std::uint8_t> src(300);
  for (auto& b : src) b = static_cast<std::uint8_t>(rng());
  for (int offset = 0; offset < 5; ++offset) {
    for (int n = 0; n <= 260; ++n) {
      // Guards fill the elements before offset and the one after the row, so comparing whole
      // vectors covers stray writes on both sides.
      std::vector<std::uint32_t> want(n + offset + 1, kGuard), got(n + offset + 1, kGuard);
      IndexTable::ConvertPortable(table, src.data() + offset, want.data() + offset, n);
      IndexTable::ConvertVbmi(table, src.data() + offset, got.data() + offset, n);
      ASSERT_EQ(got, want) << "length " << n << ", offset " << offset;
      ASSERT_EQ(got.back(), kGuard) << "wrote past a row of " << n;
    }
  }
}

}  // namespace
