// Region objects and the DC's clip region.

#include <algorithm>

#include "dc.h"

using namespace layer::gfx;

namespace {

// Elliptic and polygon regions are rasterised inside this square; clipping never needs more.
constexpr Box kRegionLimit{-2 * kMaxSurfaceSide, -2 * kMaxSurfaceSide, 2 * kMaxSurfaceSide, 2 * kMaxSurfaceSide};

HRGN AddRegion(Region region) {
  return static_cast<HRGN>(AddObject(std::make_shared<RegionObject>(std::move(region))));
}

std::shared_ptr<RegionObject> FindRegion(HRGN region) { return FindObjectAs<RegionObject>(region, ObjectKind::Region); }

Box OrderedBox(int left, int top, int right, int bottom) {
  // Corners may come in either order; equal coordinates give an empty box, which FromBox turns
  // into an empty region.
  return {ClampCoord(std::min(left, right)), ClampCoord(std::min(top, bottom)), ClampCoord(std::max(left, right)),
          ClampCoord(std::max(top, bottom))};
}

// Applies `change` to the DC's clip region (the whole surface when it has none).
template <typename F>
int ChangeClip(HDC handle, F&& change) {
  // The DC stays locked from reading the old clip to storing the new one. Without a target surface
  // the bounds are empty, so a DC that has no clip yet starts from an empty region.
  auto dc = FindDc(handle);
  if (!dc) return ERROR;
  DcLock lock({dc.get()});
  Surface* target = dc->Target();
  const Box bounds = target ? target->Bounds() : Box{};
  Region base = dc->state.clip ? *dc->state.clip : Region::FromBox(bounds);
  // The result is stored even when it is empty: an empty clip region is a different state from
  // having no clip, which stands for the whole surface.
  dc->state.clip = change(*dc, base);
  return dc->state.clip->Kind();
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return AddRegion(Region::FromBox(OrderedBox(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  // Like every region, the ellipse leaves out the box's right column and bottom row: it is the
  // ellipse filled in the box one pixel smaller there.
  const Box box = OrderedBox(left, top, right, bottom);
  std::vector<Span> spans;
  // For a box of 0, 0, 10, 10 the ellipse is made for corners 0 and 9, so column 9 and row 9 are
  // the last it can reach. Intersecting with kRegionLimit bounds the spans produced when the box
  // itself is huge.
  EllipseFillSpans(MakeEllipse(box.left, box.top, box.right - 1, box.bottom - 1), Intersect(box, kRegionLimit), false,
                   spans);
  return AddRegion(Region::FromSpans(std::move(spans)));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  // Fewer than three points enclose no area, and the upper limit of 1,048,576 points bounds the
  // memory a single call can ask for.
  if (!points || count < 3 || count > (1 << 20) || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  std::vector<Pt> pts;
  pts.reserve(count);
  for (int i = 0; i < count; ++i) pts.push_back({ClampCoord(points[i].x), ClampCoord(points[i].y)});
  std::vector<Span> spans;
  PolygonSpans(pts, fillMode == WINDING, kRegionLimit, spans);
  return AddRegion(Region::FromSpans(std::move(spans)));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto d = FindRegion(dest);
  auto ra = FindRegion(a);
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // The result is complete before d's mutex is taken, so dest may be the same region as a or b.
  Region result;
  // RGN_COPY uses only a; b is not looked up, so its handle need not be valid.
  if (mode == RGN_COPY) {
    result = ra->Copy();
  } else {
    auto rb = FindRegion(b);
    if (!rb) return ERROR;
    const RegionOp op = mode == RGN_AND   ? RegionOp::And
                        : mode == RGN_OR  ? RegionOp::Or
                        : mode == RGN_XOR ? RegionOp::Xor
                                          : RegionOp::Diff;
    result = Region::Combine(ra->Copy(), rb->Copy(), op);
  }
  // The kind must be read before result is moved into the region object.
  const int kind = result.Kind();
  std::lock_guard lock(d->mutex);
  d->region = std::move(result);
  return kind;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto r = FindRegion(region);
  if (!r) return ERROR;
  std::lock_guard lock(r->mutex);
  // Bounds is the zero box for an empty region, so the test below leaves that case out; otherwise
  // a large offset would be refused although there is nothing to move. The sums are made in 64
  // bits because dx and dy can be any int.
  const Box b = r->region.Bounds();
  // Refuse a move that would carry the region past the coordinate limit.
  if (!r->region.Empty() && (std::int64_t{b.left} + dx < -kMaxCoord || std::int64_t{b.right} + dx > kMaxCoord ||
                             std::int64_t{b.top} + dy < -kMaxCoord || std::int64_t{b.bottom} + dy > kMaxCoord)) {
    return ERROR;
  }
  r->region.Offset(dx, dy);
  return r->region.Kind();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto r = FindRegion(region);
  if (!r) return FALSE;
  std::lock_guard lock(r->mutex);
  return r->region.Contains(x, y) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, LPRECT box) {
  auto r = FindRegion(region);
  if (!r || !box) return ERROR;
  std::lock_guard lock(r->mutex);
  // An empty region reports a box of zeros and NULLREGION.
  const Box b = r->region.Bounds();
  *box = {b.left, b.top, b.right, b.bottom};
  return r->region.Kind();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = FindRegion(a);
  auto rb = FindRegion(b);
  if (!ra || !rb) return ERROR;
  return ra->Copy() == rb->Copy() ? TRUE : FALSE;
}

int SelectClipRgn(HDC handle, HRGN region) {
  auto dc = FindDc(handle);
  if (!dc) return ERROR;
  // A null handle leaves this unset, which removes the DC's clip and returns SIMPLEREGION. A
  // handle that is not a region returns before the DC is touched, so the old clip stays.
  std::optional<Region> clip;
  if (region) {
    auto r = FindRegion(region);
    if (!r) return ERROR;
    clip = r->Copy();  // the DC keeps its own copy
  }
  DcLock lock({dc.get()});
  dc->state.clip = std::move(clip);
  return dc->state.clip ? dc->state.clip->Kind() : SIMPLEREGION;
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  // The corners go through Device before the box is ordered and clamped, since the clip region is
  // kept in device coordinates. With no clip set, this cuts a hole in the whole surface.
  return ChangeClip(dc, [&](DcObject& d, const Region& base) {
    const Pt a = d.Device(left, top), b = d.Device(right, bottom);
    return Region::Combine(base, Region::FromBox(OrderedBox(a.x, a.y, b.x, b.y)), RegionOp::Diff);
  });
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  // As the base is the whole surface when no clip is set, a first call here also confines the clip
  // to the surface.
  return ChangeClip(dc, [&](DcObject& d, const Region& base) {
    const Pt a = d.Device(left, top), b = d.Device(right, bottom);
    return Region::Combine(base, Region::FromBox(OrderedBox(a.x, a.y, b.x, b.y)), RegionOp::And);
  });
}

int GetClipBox(HDC handle, LPRECT box) {
  auto dc = FindDc(handle);
  if (!dc || !box) return ERROR;
  DcLock lock({dc.get()});
  Surface* target = dc->Target();
  const Box bounds = target ? target->Bounds() : Box{};
  // A selected clip may reach past the surface, so it is cut to the bounds before being measured.
  // The returned kind describes this visible part, not the stored clip.
  const Region visible = dc->state.clip ? Region::Combine(*dc->state.clip, Region::FromBox(bounds), RegionOp::And)
                                        : Region::FromBox(bounds);
  const Box b = visible.Bounds();
  // Takes the box back from device coordinates: with an origin of (10, 5), a device left of 30 is
  // reported as 20.
  const Pt o = dc->state.origin;
  *box = {b.left - o.x, b.top - o.y, b.right - o.x, b.bottom - o.y};
  return visible.Kind();
}
