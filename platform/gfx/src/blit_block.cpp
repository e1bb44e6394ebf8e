// Unscaled block transfers, a row at a time: the raster operation and the conversion are
// chosen once per call, so the inner loops are plain loops over two rows. The savers' sprites
// (a mask AND-ed on, colours OR-ed on, small buffers copied to and from the screen) all pass
// here.

#include <algorithm>
#include <cstring>

#include "blit.h"

namespace layer::gfx {

namespace {

// Scratch rows kept per thread, so that a transfer allocates nothing once warm.
struct Scratch {
  std::vector<Span> rows, spans;
  std::vector<std::uint32_t> words;  // a copy of source pixels, of either type
};

Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

// A read-only view of source pixels: the pixel at source (x, y) is at data[(y - top) * pitch + x - left].
template <typename S>
struct SourceView {
  const S* data;
  int pitch;
  int left, top;
  const S* Row(int x, int y) const {
    return data + static_cast<std::size_t>(y - top) * static_cast<std::size_t>(pitch) + (x - left);
  }
};

// One row: d[i] = rop(pattern, convert(s[i]), d[i]) & mask.
template <typename D, typename S, typename Convert>
void RowOp(unsigned code, D* d, const S* s, int n, Convert convert, std::uint32_t pattern, std::uint32_t mask) {
  switch (code) {
    case 0xcc:  // SRCCOPY
      for (int i = 0; i < n; ++i) d[i] = static_cast<D>(convert(s[i]) & mask);
      return;
    case 0x88:  // SRCAND
      for (int i = 0; i < n; ++i) d[i] = static_cast<D>(convert(s[i]) & d[i] & mask);
      return;
    case 0xee:  // SRCPAINT
      for (int i = 0; i < n; ++i) d[i] = static_cast<D>((convert(s[i]) | d[i]) & mask);
      return;
    case 0x66:  // SRCINVERT
      for (int i = 0; i < n; ++i) d[i] = static_cast<D>((convert(s[i]) ^ d[i]) & mask);
      return;
    case 0x44:  // SRCERASE
      for (int i = 0; i < n; ++i) d[i] = static_cast<D>(convert(s[i]) & ~std::uint32_t{d[i]} & mask);
      return;
    case 0x33:  // NOTSRCCOPY
      for (int i = 0; i < n; ++i) d[i] = static_cast<D>(~convert(s[i]) & mask);
      return;
    default:
      for (int i = 0; i < n; ++i) d[i] = static_cast<D>(ApplyRop3(code, pattern, convert(s[i]), d[i]) & mask);
      return;
  }
}

struct Job {
  unsigned code;
  std::uint32_t pattern, mask;
  std::int64_t dx, dy;
  const std::vector<Span>* spans;  // null: every row of `box` whole
  Box box;
};

template <typename D, typename S, typename Convert>
void RunRows(const Job& job, D* target, int pitch, const SourceView<S>& source, Convert convert) {
  auto row = [&](int y, int x0, int x1) {
    D* d = target + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + x0;
    const S* s = source.Row(static_cast<int>(x0 + job.dx), static_cast<int>(y + job.dy));
    RowOp(job.code, d, s, x1 - x0, convert, job.pattern, job.mask);
  };
  if (job.spans) {
    for (const Span& sp : *job.spans) row(sp.y, sp.x0, sp.x1);
  } else {
    for (int y = job.box.top; y < job.box.bottom; ++y) row(y, job.box.left, job.box.right);
  }
}

// Picks the conversion's loop for a source of element type S.
template <typename D, typename S>
void RunConverted(const Job& job, D* target, int pitch, const SourceView<S>& source, const Conversion& c,
                  const Surface& from, const Surface& to) {
  switch (c.kind) {
    case Conversion::Kind::Same: RunRows(job, target, pitch, source, [](S v) { return std::uint32_t{v}; }); return;
    // By value: the target rows written meanwhile cannot alias the copy.
    case Conversion::Kind::ToMono: RunRows(job, target, pitch, source, [c](S v) { return c.ToMono(v); }); return;
    case Conversion::Kind::FromMono: RunRows(job, target, pitch, source, [c](S v) { return c.FromMono(v); }); return;
    case Conversion::Kind::IndexToColour: {
      const std::uint32_t* colours = from.colours.data();
      RunRows(job, target, pitch, source, [colours](S v) { return colours[v & 0xffu]; });
      return;
    }
    case Conversion::Kind::ColourToIndex: {
      // True colour onto 8 bits: each distinct colour is matched once.
      NearestColours nearest;
      RunRows(job, target, pitch, source, [&](S v) { return nearest(to.colours, v); });
      return;
    }
  }
}

// The pixels of `b` (inside the surface) copied into `words`, which holds pixels of either type.
template <typename S>
SourceView<S> CopyOf(const Surface& from, const Box& b, std::vector<std::uint32_t>& words) {
  const auto w = static_cast<std::size_t>(b.right - b.left);
  const std::size_t n = w * static_cast<std::size_t>(b.bottom - b.top);
  words.resize((n * sizeof(S) + 3) / 4);
  S* copy = reinterpret_cast<S*>(words.data());
  for (int y = b.top; y < b.bottom; ++y)
    std::memcpy(copy + static_cast<std::size_t>(y - b.top) * w, from.Row<S>(y) + b.left, w * sizeof(S));
  return {copy, static_cast<int>(w), b.left, b.top};
}

template <typename D>
void RunOnTarget(const Job& job, D* target, int pitch, const Surface& from, bool sameSurface, const Box& sourceBox,
                 const Conversion& c, const Surface& to, Scratch& scratch) {
  from.WithPixelType([&](auto pixel) {
    using S = decltype(pixel);
    // Within one surface, the pixels to be read are copied first.
    const SourceView<S> view =
        sameSurface ? CopyOf<S>(from, sourceBox, scratch.words) : SourceView<S>{from.Row<S>(0), from.pitch, 0, 0};
    RunConverted(job, target, pitch, view, c, from, to);
  });
}

}  // namespace

void TransferBlock(DcObject& dc, Surface& target, const Surface& from, const Conversion& convert, Box box,
                   std::int64_t dx, std::int64_t dy, DWORD rop) {
  // Only destination pixels whose source pixel exists are written.
  const auto shifted = [](std::int64_t edge, std::int64_t by) {
    return static_cast<int>(std::clamp<std::int64_t>(edge - by, -kMaxCoord, kMaxCoord));
  };
  box = Intersect(box, Box{shifted(0, dx), shifted(0, dy), shifted(from.width, dx), shifted(from.height, dy)});
  if (box.Empty()) return;

  Job job{};
  job.code = (rop >> 16) & 0xff;
  job.mask = target.ValueMask();
  job.pattern = RopUsesPattern(job.code) && !dc.state.brush->null ? dc.ResolveOn(target, dc.state.brush->colour) : 0;
  job.dx = dx;
  job.dy = dy;
  job.box = box;

  Scratch& scratch = ThreadScratch();
  Box touched = box;
  if (dc.state.clip) {
    ClipRows(dc, box, scratch.rows, scratch.spans);
    if (scratch.spans.empty()) return;
    touched = Box{};
    for (const Span& s : scratch.spans) touched = Union(touched, Box{s.x0, s.y, s.x1, s.y + 1});
    job.spans = &scratch.spans;
  }

  const bool same = &from == &target;
  const Box sourceBox{static_cast<int>(box.left + dx), static_cast<int>(box.top + dy), static_cast<int>(box.right + dx),
                      static_cast<int>(box.bottom + dy)};
  target.WithPixelType([&](auto pixel) {
    RunOnTarget(job, target.Row<decltype(pixel)>(0), target.pitch, from, same, sourceBox, convert, target, scratch);
  });
  target.MarkDirty(touched);
}

}  // namespace layer::gfx
