#pragma once
// A surface is a plain pixel array. Mono and 8-bit surfaces keep one byte a pixel (a mono
// pixel is 0 or 1), true-colour surfaces one 32-bit word (0x00RRGGBB). Indexed surfaces carry
// the colour of each index, used when their pixels are converted to another format or read
// back as colours (for the palette display this is the hardware lookup table).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace layer::gfx {

enum class PixelFormat { Mono1, Index8, Rgb32 };

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

Box Intersect(const Box& a, const Box& b);
Box Union(const Box& a, const Box& b);  // an empty box adds nothing

// The area written since the owner last looked: a few boxes, none overlapping or touching
// another, so that scattered drawing leaves the rest of the surface out of the next present.
// A box that touches others is merged with them; past kMaxBoxes boxes, the new one is merged
// with the box that grows least by it.
class ChangedArea {
 public:
  static constexpr std::size_t kMaxBoxes = 16;

  void Add(Box box);  // within the surface
  void Clear() { count_ = 0; }
  bool Empty() const { return count_ == 0; }
  std::span<const Box> Boxes() const { return {boxes_.data(), count_}; }
  Box Bounds() const;

 private:
  void Remove(std::size_t i) { boxes_[i] = boxes_[--count_]; }

  std::array<Box, kMaxBoxes> boxes_{};
  std::size_t count_ = 0;
};

// The largest surface side we accept; keeps every index computation far from overflow.
inline constexpr int kMaxSurfaceSide = 16384;

struct Surface {
  int width = 0;
  int height = 0;
  int pitch = 0;  // pixels a row
  PixelFormat format = PixelFormat::Rgb32;
  std::vector<std::uint8_t> bytes;           // Mono1, Index8
  std::vector<std::uint32_t> words;          // Rgb32
  std::array<std::uint32_t, 256> colours{};  // Index8: colour of every index
  ChangedArea dirty;                         // area written since the owner last looked

  static Surface Make(int width, int height, PixelFormat format);

  Box Bounds() const { return {0, 0, width, height}; }
  std::uint32_t ValueMask() const {
    return format == PixelFormat::Mono1 ? 1u : format == PixelFormat::Index8 ? 0xffu : 0xffffffu;
  }
  std::uint32_t Get(int x, int y) const {
    const std::size_t i = static_cast<std::size_t>(y) * pitch + x;
    return format == PixelFormat::Rgb32 ? words[i] : bytes[i];
  }
  void Set(int x, int y, std::uint32_t v) {
    const std::size_t i = static_cast<std::size_t>(y) * pitch + x;
    if (format == PixelFormat::Rgb32) {
      words[i] = v;
    } else {
      bytes[i] = static_cast<std::uint8_t>(v);
    }
  }
  void MarkDirty(const Box& b) { dirty.Add(Intersect(b, Bounds())); }
  // The colour (0x00RRGGBB) a pixel value shows.
  std::uint32_t ColourOf(std::uint32_t value) const;
};

// The 20 static colours of a 256-colour display (entries 0-9 and 246-255); the rest black.
const std::array<std::uint32_t, 256>& StaticHardwareTable();
bool IsStaticEntry(int index);

}  // namespace layer::gfx
