#pragma once
// Converting rows of palette indices into 32-bit pixels through a 256-entry colour table.
// The kernel is chosen once, by what the processor offers; every kernel writes the same pixels.

#include <array>
#include <cstdint>

namespace layer::gfx {

// A 256-entry table of 0x00RRGGBB colours, kept both as words and as three byte planes
// (blue, green, red) so that a vector kernel can look up 64 indices with byte permutes.
class IndexTable {
 public:
  explicit IndexTable(const std::array<std::uint32_t, 256>& colours);

  // Writes n pixels 0xFFRRGGBB for the n indices at src.
  void ConvertRow(const std::uint8_t* src, std::uint32_t* dst, int n) const;

  // The kernels themselves, for tests that hold every kernel to the portable one.
  static void ConvertPortable(const IndexTable& t, const std::uint8_t* src, std::uint32_t* dst, int n);
  static void ConvertVbmi(const IndexTable& t, const std::uint8_t* src, std::uint32_t* dst, int n);
  static bool HasVbmi();

 private:
  alignas(64) std::array<std::uint32_t, 256> words_{};
  alignas(64) std::array<std::array<std::uint8_t, 256>, 3> planes_{};
};

}  // namespace layer::gfx
