#pragma once
// Device contexts: the drawing state (selected objects, colours, modes, clip region, origin,
// current position) and the surface it draws on: the window's display, or the bitmap selected
// into a memory DC. Every GDI call on a DC holds the DC's lock, and the display's lock for a
// window DC, for the length of the call.

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "display_impl.h"
#include "layer/threads.h"
#include "objects.h"
#include "raster/raster.h"

namespace layer::gfx {

struct DcState {
  std::shared_ptr<PenObject> pen;
  std::shared_ptr<BrushObject> brush;
  std::shared_ptr<FontObject> font;
  std::shared_ptr<BitmapObject> bitmap;  // memory DCs
  std::shared_ptr<PaletteObject> palette;
  HGDIOBJ penHandle = nullptr, brushHandle = nullptr, fontHandle = nullptr, bitmapHandle = nullptr,
          paletteHandle = nullptr;
  std::optional<Region> clip;  // device coordinates; none = the whole surface
  COLORREF textColour = RGB(0, 0, 0);
  COLORREF bkColour = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int fillMode = ALTERNATE;
  Pt origin{0, 0};
  Pt position{0, 0};
};

struct DcObject : GdiObject {
  DcObject() : GdiObject(ObjectKind::Dc) {}
  ~DcObject() override;

  std::mutex mutex;
  std::shared_ptr<Display> display;  // window DCs
  // Screen DCs: names the display to draw on, looked up at each call (FindDc). A screen DC is
  // used by one thread at a time.
  std::function<std::shared_ptr<Display>()> follow;
  DisplayKind device = DisplayKind::TrueColor;  // the device a memory DC is compatible with
  DcState state;
  std::vector<DcState> saved;

  bool IsMemory() const { return display == nullptr; }
  // A screen DC moves onto the display its lookup names now.
  void Follow();
  // The surface drawn on; null when a memory DC holds only its default 1x1 bitmap.
  Surface* Target();
  Box ClipBox();  // surface bounds meet the clip region's bounds
  // The pixel value `colour` paints on the target.
  std::uint32_t Resolve(COLORREF colour);
  std::uint32_t ResolveOn(const Surface& target, COLORREF colour);
  COLORREF ColourAt(const Surface& target, std::uint32_t value) const;
  Pt Device(int x, int y) const {
    return {ClampCoord(std::int64_t{x} + state.origin.x), ClampCoord(std::int64_t{y} + state.origin.y)};
  }
  // Merges the spans, clips them to the region and writes them with `mix`.
  void Fill(std::vector<Span>& spans, Mix mix);
  // Fills a rectangle (device coordinates) inside the clip with `mix`.
  void FillBox(Box box, Mix mix);
  Mix PenMix(const Surface& target);
  Mix BrushMix(const Surface& target);
};

// The DC of a handle, a screen DC moved onto its current display; null for anything else.
std::shared_ptr<DcObject> FindDc(HDC dc);

// Locks one or two DCs (and their displays) in a fixed order; the same mutex is locked once.
// Taken on every drawing call, so it allocates nothing.
class DcLock {
 public:
  explicit DcLock(std::initializer_list<DcObject*> dcs);
  ~DcLock();
  DcLock(const DcLock&) = delete;
  DcLock& operator=(const DcLock&) = delete;

 private:
  // The call is a safe point before it takes a lock; the layer calls it makes while it holds
  // them are none.
  layer::NoSafePoint noSafePoint_ = (layer::SafePoint(), layer::NoSafePoint());
  std::array<std::mutex*, 4> mutexes_{};
  std::size_t count_ = 0;
  std::array<Display*, 2> displays_{};  // drawn on: their resting presenters are woken
};

// ROP3 codes that do not read the source, as the equivalent ROP2 (0 if the source is needed).
int Rop3AsRop2(DWORD rop);

}  // namespace layer::gfx
