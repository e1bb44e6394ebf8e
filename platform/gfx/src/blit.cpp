// BitBlt and StretchBlt between DCs, converting between pixel formats as the Windows calls
// do: colour to mono gives 1 (white) where the source equals the source DC's background colour;
// mono to colour gives the destination DC's background colour for 1 and its text colour for 0.

#include "blit.h"

using namespace layer::gfx;

namespace layer::gfx {

namespace {

// The source pixel destination pixel i shows, before mirroring (see StretchMap).
std::int64_t Picked(std::int64_t i, std::int64_t destCount, std::int64_t sourceCount) {
  // Shrinking: the last source pixel of the run that falls to destination pixel i, floor((i+1)*S/D
  // - 1/2). For 10 pixels onto 4 this gives 2, 4, 7, 9, so the runs are 0..2, 3..4, 5..7 and 8..9.
  if (sourceCount > destCount) return FloorDiv(2 * (i + 1) * sourceCount - destCount, 2 * destCount);
  // Growing or equal size: the source pixel under the centre of destination pixel i. For 2 pixels
  // onto 4 this gives 0, 0, 1, 1; with equal counts it gives i itself.
  return CeilDiv((2 * i + 1) * sourceCount - 2 * destCount, 2 * destCount);
}

}  // namespace

// For `count` destination pixels, beginning `first` pixels into the full extent, the source
// coordinate each one shows. Entries may lie outside the source surface, so readers must check
// them against its size. An empty source or destination leaves every entry at kNoSource.
std::vector<int> StretchMap(int destCount, int sourceStart, int sourceCount, bool mirrored, int first, int count,
                            bool firstOfRun) {
  std::vector<int> map(static_cast<std::size_t>(std::max(count, 0)), kNoSource);
  if (sourceCount <= 0 || destCount <= 0) return map;
  // Runs exist only when shrinking. In a 2 to 4 stretch, the run formula would move pixel 1 from
  // source 0 to source 1.
  firstOfRun = firstOfRun && sourceCount > destCount;
  for (int k = 0; k < count; ++k) {
    const std::int64_t i = std::int64_t{first} + k;
    // A run begins one past the last pixel of the run before it: 10 onto 4 gives 0, 3, 5, 8
    // instead of 2, 4, 7, 9.
    std::int64_t j = !firstOfRun ? Picked(i, destCount, sourceCount)
                     : i == 0    ? 0
                                 : Picked(i - 1, destCount, sourceCount) + 1;
    if (mirrored) j = sourceCount - 1 - j;
    map[k] = ClampCoord(sourceStart + j);
  }
  return map;
}

// Builds, for a shrinking axis, the source run behind each destination pixel, cut to the pixels
// the source has. An axis that does not shrink returns at once and records no runs.
SourceRuns::SourceRuns(int destCount, int sourceStart, int sourceCount, bool mirrored, int first, int count,
                       int limit) {
  if (sourceCount <= destCount || destCount <= 0 || count <= 0 || limit <= 0) return;
  // Each destination pixel shows one pixel of its run that the source has (0 .. limit - 1);
  // runs are disjoint, so the run is found again by that pixel.
  std::vector<Run> runs;
  map_.assign(static_cast<std::size_t>(count), kNoSource);
  // An inverted range to start with; the first run kept sets both ends, as its last pixel lies in
  // 0 .. limit - 1.
  std::int64_t lo = limit, hi = -1;
  for (int k = 0; k < count; ++k) {
    const std::int64_t i = std::int64_t{first} + k;
    std::int64_t a = i == 0 ? 0 : Picked(i - 1, destCount, sourceCount) + 1;
    std::int64_t b = Picked(i, destCount, sourceCount);
    // Mirroring also swaps the ends, so that a <= b still holds: with 10 source pixels, run 0..2
    // becomes 7..9.
    if (mirrored) {
      const std::int64_t t = sourceCount - 1 - b;
      b = sourceCount - 1 - a;
      a = t;
    }
    const std::int64_t from = std::max<std::int64_t>(sourceStart + a, 0);
    const std::int64_t last = std::min<std::int64_t>(sourceStart + b, limit - 1);
    // A run wholly outside the source keeps kNoSource in the map and gets no table entry.
    if (from > last) continue;
    const Run run{static_cast<int>(from), static_cast<int>(last)};
    map_[static_cast<std::size_t>(k)] = run.hi;
    runs.push_back(run);
    lo = std::min(lo, last);
    hi = std::max(hi, last);
  }
  if (runs.empty()) return;
  base_ = static_cast<int>(lo);
  // The table is indexed by a run's last pixel minus base_. Runs 0..2, 3..4, 5..7 and 8..9 give
  // base 2 and 8 slots, with slots 0, 2, 5 and 7 filled; the slots between stay empty runs (0,
  // -1).
  runs_.assign(static_cast<std::size_t>(hi - lo + 1), Run{0, -1});
  for (const Run& r : runs) runs_[static_cast<std::size_t>(r.hi - base_)] = r;
}

// Prepares both axes for the visible box, hence the offsets from the extents' starts. Combines()
// is already called while mapY is initialised, so the members it reads must be declared before
// mapY.
StretchPlan::StretchPlan(int stretchMode, Extent dx, Extent dy, Pt sourceStart, Pt sourceCount, bool mirrorX,
                         bool mirrorY, const Box& visible, Pt limit)
    : mode(stretchMode),
      mapX(StretchMap(dx.count, sourceStart.x, sourceCount.x, mirrorX, visible.left - dx.start,
                      visible.right - visible.left)),
      mapY(StretchMap(dy.count, sourceStart.y, sourceCount.y, mirrorY, visible.top - dy.start,
                      visible.bottom - visible.top, !Combines())) {
  if (!Combines()) return;
  runsX = SourceRuns(dx.count, sourceStart.x, sourceCount.x, mirrorX, visible.left - dx.start,
                     visible.right - visible.left, limit.x);
  runsY = SourceRuns(dy.count, sourceStart.y, sourceCount.y, mirrorY, visible.top - dy.start,
                     visible.bottom - visible.top, limit.y);
  // The run lookup goes by a run's last pixel inside the source, so these maps must come from the
  // same SourceRuns; a StretchMap entry could name a pixel that was cut off.
  if (!runsX.Single()) mapX = runsX.Map();
  if (!runsY.Single()) mapY = runsY.Map();
}

Box VisiblePart(DcObject& dc, int x, int y, int w, int h) {
  // The far edges are added in 64 bits and clamped, so a huge width or height cannot overflow int.
  const Box rect{x, y, ClampCoord(std::int64_t{x} + w), ClampCoord(std::int64_t{y} + h)};
  return Intersect(rect, dc.ClipBox());
}

// Leaves the visible pieces of the box in `spans`; `rows` is only working space, and its contents
// afterwards mean nothing.
void ClipRows(const DcObject& dc, const Box& box, std::vector<Span>& rows, std::vector<Span>& spans) {
  rows.clear();
  spans.clear();
  // An inverted box would otherwise turn into an enormous size in reserve.
  if (box.Empty()) return;
  rows.reserve(static_cast<std::size_t>(box.bottom - box.top));
  for (int y = box.top; y < box.bottom; ++y) rows.push_back({y, box.left, box.right});
  if (dc.state.clip)
    dc.state.clip->Clip(rows, spans);
  else
    spans.swap(rows);
}

std::vector<Span> TransferSpans(DcObject& dc, int left, int top, const std::vector<int>& mapX,
                                const std::vector<int>& mapY) {
  // The maps' sizes define the rectangle, so every span returned indexes inside both maps once
  // left and top are subtracted.
  const Box rect{left, top, left + static_cast<int>(mapX.size()), top + static_cast<int>(mapY.size())};
  std::vector<Span> rows, spans;
  ClipRows(dc, Intersect(rect, dc.ClipBox()), rows, spans);
  return spans;
}

namespace {

// `n` pixels from `dst` on: each takes the source pixel its map entry names, if the source has it.
template <typename T>
void CopyRow(T* dst, const T* src, int sourceWidth, const int* map, int n, T mask) {
  for (int k = 0; k < n; ++k) {
    const int sx = map[k];
    if (sx >= 0 && sx < sourceWidth) dst[k] = static_cast<T>(src[sx] & mask);  // kNoSource is negative
  }
}

}  // namespace

// Copies raw pixel values, so both surfaces must have the same pixel format: the source rows are
// read with the target's pixel type. Source and target areas must not overlap; StretchBlt passes a
// snapshot when they would.
void CopyTransfer(DcObject& dc, Surface& target, const Surface& source, int left, int top, const std::vector<int>& mapX,
                  const std::vector<int>& mapY) {
  const std::vector<Span> spans = TransferSpans(dc, left, top, mapX, mapY);
  const std::uint32_t mask = target.ValueMask();
  Box touched;
  for (const Span& s : spans) {
    const int sy = mapY[static_cast<std::size_t>(s.y - top)];
    if (sy == kNoSource) continue;
    touched = Union(touched, Box{s.x0, s.y, s.x1, s.y + 1});
    // A row the source lacks leaves the target unchanged, though it already counts in the dirty
    // box.
    if (sy < 0 || sy >= source.height) continue;
    const int* map = mapX.data() + (s.x0 - left);
    target.WithPixelType([&](auto pixel) {
      using T = decltype(pixel);
      CopyRow(target.Row<T>(s.y) + s.x0, source.Row<T>(sy), source.width, map, s.x1 - s.x0, static_cast<T>(mask));
    });
  }
  target.MarkDirty(touched);
}

// Bit i of the code is the result for the inputs p, s, d that spell i in binary. 0x88 has bits 3
// (011) and 7 (111) set, which is s & d whatever p is. The listed cases are shortcuts for the
// loop's result. Inverting codes also set bits above the pixel's width.
std::uint32_t ApplyRop3(unsigned code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  switch (code) {
    case 0x00: return 0;
    case 0xcc: return s;
    case 0x88: return s & d;
    case 0xee: return s | d;
    case 0x66: return s ^ d;
    case 0x33: return ~s;
    case 0x55: return ~d;
    case 0xf0: return p;
    case 0x5a: return p ^ d;
    case 0xff: return ~0u;
    default: break;
  }
  std::uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if ((code >> i) & 1u) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

}  // namespace layer::gfx

namespace layer::gfx {

// The order of the tests matters: equal formats come first, so mono to mono keeps its bits and
// palette to palette keeps its indices, without looking at any colours. The background is resolved
// on the source surface, the mono pair on the destination.
Conversion::Conversion(DcObject& source, const Surface& from, DcObject& dest, const Surface& to) {
  if (from.format == to.format) {
    kind = Kind::Same;
  } else if (to.format == PixelFormat::Mono1) {
    kind = Kind::ToMono;
    background = source.ResolveOn(from, source.state.bkColour);
  } else if (from.format == PixelFormat::Mono1) {
    kind = Kind::FromMono;
    zero = dest.ResolveOn(to, dest.state.textColour);
    one = dest.ResolveOn(to, dest.state.bkColour);
  } else if (from.format == PixelFormat::Index8) {
    kind = Kind::IndexToColour;
  } else {
    kind = Kind::ColourToIndex;
  }
}

}  // namespace layer::gfx

namespace {

// Converts source pixel values to destination values, one at a time.
class Converter {
 public:
  // Keeps references only, so the conversion and both surfaces must outlive the converter.
  Converter(const Conversion& c, const Surface& from, const Surface& to) : c_(c), from_(from), to_(to) {}

  std::uint32_t operator()(std::uint32_t v) {
    switch (c_.kind) {
      case Conversion::Kind::Same: return v;
      case Conversion::Kind::ToMono: return c_.ToMono(v);
      case Conversion::Kind::FromMono: return c_.FromMono(v);
      // The mask keeps the index inside the 256-entry colour table.
      case Conversion::Kind::IndexToColour: return from_.colours[v & 0xff];
      case Conversion::Kind::ColourToIndex: break;
    }
    return nearest_(to_.colours, v);
  }

 private:
  const Conversion& c_;
  const Surface& from_;
  const Surface& to_;
  NearestColours nearest_;
};

}  // namespace

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sourceWidth,
                int sourceHeight, DWORD rop) {
  // Without a source in the operation, the source DC is never looked up and may be null.
  if (!RopUsesSource(rop)) return PatBlt(dest, x, y, width, height, rop);
  auto d = FindDc(dest);
  auto s = FindDc(source);
  if (!d || !s) return FALSE;
  // One lock covers both DCs until the call returns; the surfaces are fetched only once it is
  // held.
  DcLock lock({d.get(), s.get()});
  Surface* target = d->Target();
  Surface* from = s->Target();
  if (!target || !from) return TRUE;
  const Extent dx = Normalise(d->Device(x, y).x, width), dy = Normalise(d->Device(x, y).y, height);
  const Pt sp = s->Device(sx, sy);
  const Extent ex = Normalise(sp.x, sourceWidth), ey = Normalise(sp.y, sourceHeight);
  if (dx.count == 0 || dy.count == 0 || ex.count == 0 || ey.count == 0) return TRUE;
  // Maps are made for the visible part of the destination only.
  const Box visible = VisiblePart(*d, dx.start, dy.start, dx.count, dy.count);
  if (visible.Empty()) return TRUE;
  // Normalise leaves positive counts, so mirroring is read from the original signs. Two negative
  // extents cancel out: -10 onto -10 is not mirrored, -10 onto 10 is.
  const bool mirrorX = (width < 0) != (sourceWidth < 0), mirrorY = (height < 0) != (sourceHeight < 0);
  if (dx.count == ex.count && dy.count == ey.count && !mirrorX && !mirrorY) {
    // Unscaled: destination pixel (x, y) shows source pixel (x, y) moved by the origins' offset.
    TransferBlock(*d, *target, *from, Conversion(*s, *from, *d, *target), visible, std::int64_t{ex.start} - dx.start,
                  std::int64_t{ey.start} - dy.start, rop);
    return TRUE;
  }
  // A copy within one surface whose source meets the area it writes reads from a snapshot, so
  // overlapping areas copy correctly; apart (as a mirror fold's halves), it reads in place.
  Surface snapshot;
  const Surface* read = from;
  const Box sourceArea{ex.start, ey.start, ex.start + ex.count, ey.start + ey.count};
  // Only the visible part is written, so only that is tested against the source area. The snapshot
  // takes the whole surface, which keeps source coordinates unchanged.
  if (from == target && !Intersect(sourceArea, visible).Empty()) {
    snapshot = *from;
    read = &snapshot;
  }
  const StretchPlan plan(d->state.stretchMode, dx, dy, {ex.start, ey.start}, {ex.count, ey.count}, mirrorX, mirrorY,
                         visible, {read->width, read->height});
  // The plain source copy (SRCCOPY) needs neither conversion nor combining when the formats match
  // and both axes are Single, so values go straight across.
  if (((rop >> 16) & 0xff) == 0xcc && read->format == target->format && plan.runsX.Single() && plan.runsY.Single()) {
    CopyTransfer(*d, *target, *read, visible.left, visible.top, plan.mapX, plan.mapY);
    return TRUE;
  }
  const Conversion conversion(*s, *read, *d, *target);
  Converter convert(conversion, *read, *target);
  // Converts before StretchRead combines, so combining sees destination values. Outside the source
  // it returns false and leaves v alone.
  const auto readPixel = [&](int px, int py, std::uint32_t& v) {
    if (!read->Bounds().Contains(px, py)) return false;
    v = convert(read->Get(px, py));
    return true;
  };
  Transfer(*d, *target, visible.left, visible.top, plan.mapX, plan.mapY, rop, [&](int px, int py, std::uint32_t& v) {
    return StretchRead(plan.mode, plan.runsX, plan.runsY, px, py, readPixel, v);
  });
  return TRUE;
}

// Equal extents on both sides always lead to StretchBlt's unscaled branch, unless it returns
// earlier, so no maps or snapshot are made there.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  if (!RopUsesSource(rop)) return PatBlt(dest, x, y, width, height, rop);
  // A block copy does not mirror: negative extents give the same signs on both sides.
  return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}
