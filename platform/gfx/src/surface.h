#pragma once
// A surface is a plain pixel array. Mono and 8-bit surfaces keep one byte a pixel (a mono
// pixel is 0 or 1), true-colour surfaces one 32-bit word (0x00RRGGBB). Indexed surfaces carry
// the colour of each index, used when their pixels are converted to another format or read
// back as colours (for the palette display this is the hardware lookup table).

#include <array>
#include <cassert>
#include <cstdint>
#include <span>
#include <type_traits>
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

// The type of one pixel: a 32-bit word for Rgb32, a byte for Mono1 and Index8.
template <class T>
inline constexpr bool kPixelType = std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint8_t>;

struct Surface {
  int width = 0;
  int height = 0;
  int pitch = 0;  // pixels a row
  PixelFormat format = PixelFormat::Rgb32;
  // The pixels, rows `pitch` apart, in one store of words; a byte surface reads it through
  // byte pointers (which may alias any object). Reach it through Row.
  std::vector<std::uint32_t> store;
  std::array<std::uint32_t, 256> colours{};  // Index8: colour of every index
  ChangedArea dirty;                         // area written since the owner last looked

  static Surface Make(int width, int height, PixelFormat format);

  Box Bounds() const { return {0, 0, width, height}; }
  std::uint32_t ValueMask() const {
    return format == PixelFormat::Mono1 ? 1u : format == PixelFormat::Index8 ? 0xffu : 0xffffffu;
  }

  // Whether T is this surface's pixel type.
  template <class T>
  bool Holds() const {
    static_assert(kPixelType<T>);
    return (sizeof(T) == 4) == (format == PixelFormat::Rgb32);
  }
  // Row y's first pixel, as the surface's pixel type T.
  template <class T>
  T* Row(int y) {
    assert(Holds<T>() && y >= 0 && y < height);
    return reinterpret_cast<T*>(store.data()) + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
  }
  template <class T>
  const T* Row(int y) const {
    assert(Holds<T>() && y >= 0 && y < height);
    return reinterpret_cast<const T*>(store.data()) + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
  }
  // Calls visit(T{}) with the surface's pixel type: the one place that branches on the format's
  // storage, so that a caller writes its row loop once as a template.
  template <class Visit>
  decltype(auto) WithPixelType(Visit&& visit) const {
    if (format == PixelFormat::Rgb32) return visit(std::uint32_t{});
    return visit(std::uint8_t{});
  }

  std::uint32_t Get(int x, int y) const {
    return WithPixelType([&](auto pixel) -> std::uint32_t { return Row<decltype(pixel)>(y)[x]; });
  }
  void Set(int x, int y, std::uint32_t v) {
    WithPixelType([&](auto pixel) {
      using T = decltype(pixel);
      Row<T>(y)[x] = static_cast<T>(v);
    });
  }
  void MarkDirty(const Box& b) { dirty.Add(Intersect(b, Bounds())); }
  // The colour (0x00RRGGBB) a pixel value shows.
  std::uint32_t ColourOf(std::uint32_t value) const;
};

// The 20 static colours of a 256-colour display (entries 0-9 and 246-255); the rest black.
const std::array<std::uint32_t, 256>& StaticHardwareTable();
bool IsStaticEntry(int index);

}  // namespace layer::gfx
