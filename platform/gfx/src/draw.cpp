// Lines, shapes, pattern fills and single pixels. Each call translates to device pixels,
// rasterises only inside the clip box, then writes the merged spans once with the mix.

#include <algorithm>

#include "blit.h"

using namespace layer::gfx;

namespace {

// Runs `f(dc)` with the DC locked; FALSE for a bad handle.
template <typename F>
BOOL WithDc(HDC handle, F&& f) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  DcLock lock({dc.get()});
  return f(*dc) ? TRUE : FALSE;
}

// Runs `draw(dc, target)` with the DC locked; a DC without a surface draws nothing and succeeds.
template <typename F>
BOOL Draw(HDC handle, F&& draw) {
  return WithDc(handle, [&](DcObject& d) {
    Surface* target = d.Target();
    return target == nullptr || draw(d, *target);
  });
}

void StrokeSpans(DcObject& dc, std::span<const Pt> points, bool closed, const Box& clip, std::vector<Span>& spans) {
  const int width = dc.state.pen->width;
  if (width <= 1) {
    CosmeticPolylineSpans(points, closed, clip, spans);
  } else {
    WidePolylineSpans(points, width, closed, clip, spans);
  }
}

void Stroke(DcObject& dc, const Surface& target, std::span<const Pt> points, bool closed) {
  if (dc.state.pen->IsNull()) return;
  const Box clip = dc.ClipBox();
  if (clip.Empty()) return;
  std::vector<Span> spans;
  StrokeSpans(dc, points, closed, clip, spans);
  dc.Fill(spans, dc.PenMix(target));
}

std::vector<Pt> DevicePoints(const DcObject& dc, const POINT* points, std::size_t count) {
  std::vector<Pt> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(dc.Device(points[i].x, points[i].y));
  return out;
}

// Points a program may pass in one call; more fails as with a too-large request.
constexpr int kMaxPoints = 1 << 20;

Box NormalBox(Pt a, Pt b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}; }

}  // namespace

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
  return WithDc(dc, [&](DcObject& d) {
    if (previous) *previous = {d.state.position.x - d.state.origin.x, d.state.position.y - d.state.origin.y};
    d.state.position = d.Device(x, y);
    return true;
  });
}

BOOL GetCurrentPositionEx(HDC dc, LPPOINT position) {
  if (!position) return FALSE;
  return WithDc(dc, [&](DcObject& d) {
    *position = {d.state.position.x - d.state.origin.x, d.state.position.y - d.state.origin.y};
    return true;
  });
}

BOOL LineTo(HDC dc, int x, int y) {
  return WithDc(dc, [&](DcObject& d) {
    const Pt points[2] = {d.state.position, d.Device(x, y)};
    d.state.position = points[1];
    if (Surface* t = d.Target()) Stroke(d, *t, points, false);
    return true;
  });
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  if (!points || count < 2 || count > kMaxPoints) return FALSE;
  return Draw(dc, [&](DcObject& d, Surface& t) {
    const auto pts = DevicePoints(d, points, count);
    Stroke(d, t, pts, false);
    return true;
  });
}

BOOL PolyBezier(HDC dc, const POINT* points, DWORD count) {
  if (!points || count < 4 || count % 3 != 1 || count > kMaxPoints) return FALSE;
  return Draw(dc, [&](DcObject& d, Surface& t) {
    if (d.state.pen->IsNull()) return true;
    const Box clip = d.ClipBox();
    if (clip.Empty()) return true;
    const auto pts = DevicePoints(d, points, count);
    // The curves are flattened and stroked a batch at a time, so that many curves never hold
    // all their points at once; batches meet at a curve's end point, as the whole line would.
    constexpr std::size_t kBatch = 1 << 16;
    // Kept from call to call: a wide curve across the screen makes a hundred thousand spans,
    // and allocating and returning that much at every call costs more than the drawing.
    static thread_local std::vector<Pt> flat;
    static thread_local std::vector<Span> spans;
    flat.clear();
    spans.clear();
    std::size_t limit = kCompactSpans;
    for (std::size_t i = 0; i + 3 < pts.size(); i += 3) {
      const std::size_t start = flat.size();
      FlattenBeziers(std::span<const Pt>(pts).subspan(i, 4), flat);
      if (start > 0 && flat[start] == flat[start - 1]) flat.erase(flat.begin() + static_cast<std::ptrdiff_t>(start));
      if (flat.size() < kBatch && i + 6 < pts.size()) continue;
      if (flat.size() == 1) flat.push_back(flat.front());  // one point: a wide pen's dot
      StrokeSpans(d, flat, false, clip, spans);
      CompactSpans(spans, limit);
      flat.erase(flat.begin(), flat.end() - 1);
    }
    d.Fill(spans, d.PenMix(t));
    return true;
  });
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  if (!points || count < 2 || count > kMaxPoints) return FALSE;
  return Draw(dc, [&](DcObject& d, Surface& t) {
    const auto pts = DevicePoints(d, points, count);
    const Box clip = d.ClipBox();
    if (clip.Empty()) return true;
    if (!d.state.brush->null) {
      std::vector<Span> spans;
      PolygonSpans(pts, d.state.fillMode == WINDING, clip, spans);
      d.Fill(spans, d.BrushMix(t));
    }
    Stroke(d, t, pts, true);
    return true;
  });
}

namespace {

// The spans of a box's pixels inside the clip box.
void BoxSpans(const Box& box, const Box& clip, std::vector<Span>& out) {
  const Box b = Intersect(box, clip);
  for (int y = b.top; y < b.bottom; ++y) out.push_back({y, b.left, b.right});
}

// The box a shape is drawn in: for an inside-frame pen wider than a pixel, the box shrunk so that
// the pen stays inside the given one.
Box InsideFrame(const DcObject& d, Box box) {
  const PenObject& pen = *d.state.pen;
  if (pen.style != PS_INSIDEFRAME || pen.width <= 1) return box;
  const int inset = pen.width / 2;
  return {box.left + inset, box.top + inset, box.right - inset, box.bottom - inset};
}

// Fills the interior spans with the brush and the frame spans with the pen, leaving out of the
// interior every pixel the frame covers, so that each pixel changes once under any mix.
void FillShape(DcObject& d, const Surface& t, std::vector<Span>& interior, std::vector<Span>& frame) {
  if (!interior.empty()) {
    if (!frame.empty()) SubtractSpans(interior, frame);
    d.Fill(interior, d.BrushMix(t));
  }
  if (!frame.empty()) d.Fill(frame, d.PenMix(t));
}

// The box a rectangle or ellipse fills, from its corners in logical units. Without a pen it
// is one pixel smaller on the right and bottom, as the outline would have covered the left and
// top edges; an inside-frame pen keeps its width inside.
Box ShapeBox(const DcObject& d, int left, int top, int right, int bottom) {
  Box box = NormalBox(d.Device(left, top), d.Device(right, bottom));
  if (d.state.pen->IsNull()) {
    box.right -= 1;
    box.bottom -= 1;
  }
  return InsideFrame(d, box);
}

}  // namespace

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  return Draw(dc, [&](DcObject& d, Surface& t) {
    const Box box = ShapeBox(d, left, top, right, bottom);
    const bool pen = !d.state.pen->IsNull();
    const Box clip = d.ClipBox();
    if (box.Empty() || clip.Empty()) return true;
    std::vector<Span> interior, frame;
    if (!d.state.brush->null) {
      BoxSpans(pen ? Box{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1} : box, clip, interior);
    }
    if (pen) {
      if (d.state.pen->width <= 1) {
        // One-pixel outline: four runs, each pixel once. It is the closed line through the
        // corner pixels, each segment without its end point, so a 1 x 1 box draws nothing.
        const bool dot = box.right - box.left == 1 && box.bottom - box.top == 1;
        const int firstRow = dot ? box.bottom : std::max(box.top, clip.top);
        for (int y = firstRow; y < std::min(box.bottom, clip.bottom); ++y) {
          if (y == box.top || y == box.bottom - 1) {
            frame.push_back({y, std::max(box.left, clip.left), std::min(box.right, clip.right)});
          } else {
            if (clip.Contains(box.left, y)) frame.push_back({y, box.left, box.left + 1});
            if (clip.Contains(box.right - 1, y)) frame.push_back({y, box.right - 1, box.right});
          }
        }
      } else {
        const Pt corners[4] = {
            {box.left, box.top}, {box.right - 1, box.top}, {box.right - 1, box.bottom - 1}, {box.left, box.bottom - 1}};
        StrokeSpans(d, corners, true, clip, frame);
      }
    }
    FillShape(d, t, interior, frame);
    return true;
  });
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  return Draw(dc, [&](DcObject& d, Surface& t) {
    const Box box = ShapeBox(d, left, top, right, bottom);
    const bool pen = !d.state.pen->IsNull();
    if (box.Empty()) return true;
    const Box clip = d.ClipBox();
    if (clip.Empty()) return true;
    const EllipseShape e = MakeEllipse(box.left, box.top, box.right, box.bottom);
    const int width = d.state.pen->width;
    std::vector<Span> interior, frame;
    if (!d.state.brush->null) EllipseFillSpans(e, clip, pen && width <= 1, interior);
    if (pen) {
      if (width <= 1) {
        EllipseOutlineSpans(e, clip, frame);
      } else {
        WideEllipseOutlineSpans(e, width, clip, frame);
      }
    }
    FillShape(d, t, interior, frame);
    return true;
  });
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!rect) return FALSE;
  auto b = FindObjectAs<BrushObject>(brush, ObjectKind::Brush);
  if (!b) {
    // A system colour index + 1 stands for that colour's brush.
    const auto index = reinterpret_cast<std::uintptr_t>(brush);
    if (index == 0 || index > COLOR_INFOBK + 1) return FALSE;
    b = std::make_shared<BrushObject>(false, GetSysColor(static_cast<int>(index - 1)));
  }
  if (b->null) return TRUE;
  return Draw(dc, [&](DcObject& d, Surface& t) {
    const Box box{d.Device(rect->left, rect->top).x, d.Device(rect->left, rect->top).y,
                  d.Device(rect->right, rect->bottom).x, d.Device(rect->right, rect->bottom).y};
    d.FillBox(box, MakeMix(R2_COPYPEN, d.ResolveOn(t, b->colour), t.ValueMask()));
    return true;
  });
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  const int rop2 = Rop3AsRop2(rop);
  if (rop2 == 0) return FALSE;  // needs a source
  return Draw(dc, [&](DcObject& d, Surface& t) {
    const Pt a = d.Device(x, y);
    const Extent ex = Normalise(a.x, width), ey = Normalise(a.y, height);
    const Box box{ex.start, ey.start, ClampCoord(std::int64_t{ex.start} + ex.count),
                  ClampCoord(std::int64_t{ey.start} + ey.count)};
    const COLORREF pattern = d.state.brush->null ? 0 : d.state.brush->colour;
    d.FillBox(box, MakeMix(rop2, d.ResolveOn(t, pattern), t.ValueMask()));
    return true;
  });
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  COLORREF result = CLR_INVALID;
  Draw(dc, [&](DcObject& d, Surface& t) {
    const Pt p = d.Device(x, y);
    if (!d.ClipBox().Contains(p.x, p.y) || (d.state.clip && !d.state.clip->Contains(p.x, p.y))) return false;
    const std::uint32_t value = d.ResolveOn(t, colour);
    t.Set(p.x, p.y, value);
    t.MarkDirty({p.x, p.y, p.x + 1, p.y + 1});
    result = d.ColourAt(t, value);
    return true;
  });
  return result;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  COLORREF result = CLR_INVALID;
  Draw(dc, [&](DcObject& d, Surface& t) {
    const Pt p = d.Device(x, y);
    if (!d.ClipBox().Contains(p.x, p.y) || (d.state.clip && !d.state.clip->Contains(p.x, p.y))) return false;
    result = d.ColourAt(t, t.Get(p.x, p.y));
    return true;
  });
  return result;
}

BOOL LineDDA(int x0, int y0, int x1, int y1, LINEDDAPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  const Box everywhere{-kMaxCoord, -kMaxCoord, kMaxCoord + 1, kMaxCoord + 1};
  WalkLine(ClampCoord(x0), ClampCoord(y0), ClampCoord(x1), ClampCoord(y1), everywhere,
           [&](int x, int y) { proc(x, y, data); });
  return TRUE;
}
