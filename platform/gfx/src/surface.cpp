/*
 * Provides box arithmetic, the record of changed areas, and the creation and colour lookup of
 * surfaces. Surface::MarkDirty clips a box to the surface and passes it to ChangedArea::Add, which
 * uses the box helpers here to keep its short list free of overlaps. Surface::Make gives a new
 * surface zeroed pixels and a colour table, which ColourOf reads for the indexed formats.
 */
#include "surface.h"

#include <algorithm>

namespace layer::gfx {

Box Intersect(const Box& a, const Box& b) {
  Box r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.Empty()) return {};
  return r;
}

// An empty box is skipped rather than stretched to, so Bounds can start from a default box without
// pulling in the origin.
Box Union(const Box& a, const Box& b) {
  if (a.Empty()) return b.Empty() ? Box{} : b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

namespace {

// The comparisons include equality, so boxes sharing just an edge or a corner count as touching.
bool Touch(const Box& a, const Box& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
bool Covers(const Box& outer, const Box& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}
long long Area(const Box& b) { return static_cast<long long>(b.right - b.left) * (b.bottom - b.top); }

}  // namespace

void ChangedArea::Add(Box box) {
  if (box.Empty()) return;
  // Most drawing lands where the last drawing did.
  for (std::size_t i = count_; i-- > 0;)
    if (Covers(boxes_[i], box)) return;
  // Past the limit, the new box goes into the box it grows least.
  if (count_ == kMaxBoxes) {
    std::size_t best = 0;
    // -1 marks that no candidate has been measured yet; real growth is never negative, because the
    // union contains the old box.
    long long growth = -1;
    for (std::size_t i = 0; i < count_; ++i) {
      const long long g = Area(Union(boxes_[i], box)) - Area(boxes_[i]);
      if (growth < 0 || g < growth) {
        growth = g;
        best = i;
      }
    }
    box = Union(box, boxes_[best]);
    Remove(best);
  }
  // A box that touches others takes them in; grown, it may touch more.
  for (std::size_t i = 0; i < count_;) {
    if (Touch(boxes_[i], box)) {
      box = Union(box, boxes_[i]);
      Remove(i);
      // Remove puts the last box in slot i, and the grown box may now touch ones already passed,
      // so the scan restarts. Each restart has one box fewer, so it ends.
      i = 0;
    } else {
      ++i;
    }
  }
  // There is room here: a full list lost at least one box above.
  boxes_[count_++] = box;
}

Box ChangedArea::Bounds() const {
  Box all;
  for (const Box& b : Boxes()) all = Union(all, b);
  return all;
}

Surface Surface::Make(int width, int height, PixelFormat format) {
  Surface s;
  s.width = std::clamp(width, 0, kMaxSurfaceSide);
  s.height = std::clamp(height, 0, kMaxSurfaceSide);
  s.pitch = s.width;
  s.format = format;
  const std::size_t n = static_cast<std::size_t>(s.width) * s.height;
  // Bytes take a quarter of a word each, rounded up to whole words.
  s.store.assign(format == PixelFormat::Rgb32 ? n : (n + 3) / 4, 0);
  s.colours = StaticHardwareTable();
  if (format == PixelFormat::Mono1) {
    // Entry 0 is already black; entry 1 must become white in place of the static dark red.
    s.colours[1] = 0xffffff;
  }
  return s;
}

std::uint32_t Surface::ColourOf(std::uint32_t value) const {
  if (format == PixelFormat::Rgb32) return value & 0xffffff;
  // The mask keeps the index within the 256 entries.
  return colours[value & 0xff];
}

const std::array<std::uint32_t, 256>& StaticHardwareTable() {
  // Built once, on the first call; Make copies it, so changing a surface's colours leaves this
  // table alone.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    const std::uint32_t low[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                   0x800080, 0x008080, 0xc0c0c0, 0xc0dcc0, 0xa6caf0};
    const std::uint32_t high[10] = {0xfffbf0, 0xa0a0a4, 0x808080, 0xff0000, 0x00ff00,
                                    0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
    for (int i = 0; i < 10; ++i) {
      t[i] = low[i];
      t[246 + i] = high[i];
    }
    return t;
  }();
  return table;
}

bool IsStaticEntry(int index) { return index < 10 || index >= 246; }

}  // namespace layer::gfx
