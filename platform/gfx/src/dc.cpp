// Device contexts, object selection, saved states and device capabilities.

#include "dc.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "layer/threads.h"

namespace layer::gfx {

namespace {

// The handle is made on first use and shared by every DC that holds no real bitmap. Because it is
// marked stock, SelectObject never claims it, so many DCs can hold it at once.
HGDIOBJ DefaultBitmapHandle() {
  static const HGDIOBJ handle = [] {
    auto bitmap = std::make_shared<BitmapObject>(Surface::Make(1, 1, PixelFormat::Mono1));
    bitmap->stock = true;
    return AddObject(std::move(bitmap));
  }();
  return handle;
}

// Fills in both halves of each selection: the handle that is reported back to callers and the
// shared object that drawing reads. The bitmap is the exception: only its handle is set and
// s.bitmap stays null, so Target() gives a new memory DC no surface until a real bitmap is
// selected.
void InitialState(DcState& s) {
  s.penHandle = StockObject(BLACK_PEN);
  s.pen = FindObjectAs<PenObject>(s.penHandle, ObjectKind::Pen);
  s.brushHandle = StockObject(WHITE_BRUSH);
  s.brush = FindObjectAs<BrushObject>(s.brushHandle, ObjectKind::Brush);
  s.fontHandle = StockObject(SYSTEM_FONT);
  s.font = FindObjectAs<FontObject>(s.fontHandle, ObjectKind::Font);
  s.paletteHandle = StockObject(DEFAULT_PALETTE);
  s.palette = DefaultPalette();
  s.bitmapHandle = DefaultBitmapHandle();
}

// Hands the bitmap to `dc` unless another DC holds it.
bool Claim(BitmapObject& bitmap, const DcObject* dc) {
  const void* expected = nullptr;
  // A failed exchange writes the present holder into `expected`, so the second test accepts a
  // bitmap this DC already holds. Claiming twice is therefore harmless, and one Release undoes it.
  return bitmap.selectedInto.compare_exchange_strong(expected, dc) || expected == dc;
}

// Clears the holder only if it is still `dc`; a bitmap held by another DC, or by none, is left as
// it is.
void Release(const std::shared_ptr<BitmapObject>& bitmap, const DcObject* dc) {
  if (!bitmap) return;
  const void* expected = dc;
  bitmap->selectedInto.compare_exchange_strong(expected, nullptr);
}

}  // namespace

// Gives up the claim, without which the bitmap could neither be selected into another DC nor pass
// the check in DeleteObject. Saved states need no such step, as only the current bitmap is
// claimed.
DcObject::~DcObject() { Release(state.bitmap, this); }

Surface* DcObject::Target() {
  if (display) return &display->surface;
  return state.bitmap ? &state.bitmap->surface : nullptr;
}

// This is only the bounding box of what may be drawn. A clip region with holes or steps still has
// to be applied row by row, as Fill does.
Box DcObject::ClipBox() {
  Surface* t = Target();
  if (!t) return {};
  Box b = t->Bounds();
  if (state.clip) b = Intersect(b, state.clip->Bounds());
  return b;
}

// Turns a COLORREF into the pixel value to store in `target`. The top byte selects the form: 1
// means the low 16 bits are an index into the DC's palette, 2 asks for the nearest entry of that
// palette, and other values are taken as plain RGB.
std::uint32_t DcObject::ResolveOn(const Surface& target, COLORREF colour) {
  const unsigned tag = colour >> 24;
  PaletteObject& palette = state.palette ? *state.palette : *DefaultPalette();
  const std::uint32_t rgb = tag == 1 ? palette.Colour(colour & 0xffff) : RgbOf(colour & 0xffffff);
  switch (target.format) {
    case PixelFormat::Rgb32: return rgb;
    case PixelFormat::Index8:
      // On an 8-bit surface a palette entry is not yet a pixel value: HardwareIndex maps the
      // logical index to the one stored. Plain RGB skips the DC's palette and matches the static
      // entries only.
      if (tag == 1) return static_cast<std::uint32_t>(palette.HardwareIndex(colour & 0xffff));
      if (tag == 2) return static_cast<std::uint32_t>(palette.HardwareIndex(palette.Nearest(rgb)));
      return static_cast<std::uint32_t>(NearestStaticEntry(rgb));
    case PixelFormat::Mono1:
      // The nearer of black and white.
      return ((rgb >> 16) & 0xff) + ((rgb >> 8) & 0xff) + (rgb & 0xff) > 382 ? 1u : 0u;
  }
  return 0;
}

std::uint32_t DcObject::Resolve(COLORREF colour) {
  Surface* t = Target();
  return t ? ResolveOn(*t, colour) : 0;
}

COLORREF DcObject::ColourAt(const Surface& target, std::uint32_t value) const {
  return ColorRefOf(target.ColourOf(value));
}

// Changes the caller's vector: the spans are normalised in place before the region clips them, so
// callers should not count on their old order or number afterwards.
void DcObject::Fill(std::vector<Span>& spans, Mix mix) {
  Surface* t = Target();
  if (!t || spans.empty()) return;
  NormaliseSpans(spans);
  if (state.clip) {
    std::vector<Span> clipped;
    clipped.reserve(spans.size());
    state.clip->Clip(spans, clipped);
    FillSpans(*t, clipped, mix);
  } else {
    FillSpans(*t, spans, mix);
  }
}

// Cutting to the clip box first bounds the number of spans by the surface's height, however large
// the box asked for. Fill then applies the exact region.
void DcObject::FillBox(Box box, Mix mix) {
  box = Intersect(box, ClipBox());
  if (box.Empty()) return;
  std::vector<Span> spans;
  spans.reserve(static_cast<std::size_t>(box.bottom - box.top));
  for (int y = box.top; y < box.bottom; ++y) spans.push_back({y, box.left, box.right});
  Fill(spans, mix);
}

Mix DcObject::PenMix(const Surface& target) {
  return MakeMix(state.rop2, ResolveOn(target, state.pen->colour), target.ValueMask());
}

Mix DcObject::BrushMix(const Surface& target) {
  return MakeMix(state.rop2, ResolveOn(target, state.brush->colour), target.ValueMask());
}

namespace {
// The mutexes the calling thread's drawing batches hold; calls inside a batch skip them.
thread_local std::vector<std::mutex*> tBatchHeld;

bool HeldByBatch(const std::mutex* m) { return std::find(tBatchHeld.begin(), tBatchHeld.end(), m) != tBatchHeld.end(); }
}  // namespace

void DcObject::Follow() {
  // A drawing batch on this DC keeps drawing on the display it took.
  if (HeldByBatch(&mutex)) return;
  // The callback runs before the DC's mutex is taken, so locks it may need are not nested inside
  // this one. A null answer keeps the display the DC already has.
  std::shared_ptr<Display> next = follow();
  if (!next) return;
  std::lock_guard guard(mutex);
  if (next == display) return;
  // The kind is read before the move below, which leaves `next` empty.
  device = next->kind;
  display = std::move(next);
}

std::shared_ptr<DcObject> FindDc(HDC dc) {
  auto object = FindObjectAs<DcObject>(dc, ObjectKind::Dc);
  if (object && object->follow) object->Follow();
  return object;
}

// Locks every DC given and its display for the scope of one call. Null entries are skipped, and
// each DC may need two slots, hence the limit of half the array.
DcLock::DcLock(std::initializer_list<DcObject*> dcs) {
  assert(dcs.size() <= mutexes_.size() / 2);
  for (DcObject* dc : dcs) {
    if (!dc) continue;
    mutexes_[count_++] = &dc->mutex;
    if (dc->display) mutexes_[count_++] = &dc->display->mutex;
  }
  const auto begin = mutexes_.begin(), end = begin + static_cast<std::ptrdiff_t>(count_);
  // Sorting by address gives all threads one locking order, so two calls naming the same DCs in
  // opposite order cannot deadlock. Removing duplicates matters as much: a copy within one DC, or
  // between two DCs of one display, would otherwise lock a std::mutex twice.
  std::sort(begin, end);
  auto last = std::unique(begin, end);
  // Mutexes an enclosing batch holds are dropped from the list, so the destructor does not unlock
  // them either; they stay locked until the batch ends.
  if (!tBatchHeld.empty()) last = std::remove_if(begin, last, HeldByBatch);
  count_ = static_cast<std::size_t>(last - begin);
  for (std::size_t i = 0; i < count_; ++i) mutexes_[i]->lock();
  std::size_t displays = 0;
  for (DcObject* dc : dcs) {
    if (!dc || !dc->display) continue;
    dc->display->SyncTable();
    displays_[displays++] = dc->display.get();
  }
}

// Displays are woken while their mutexes are still held; only then are the locks let go, in
// reverse order.
DcLock::~DcLock() {
  for (Display* display : displays_)
    if (display) display->WakeIfDue();
  for (std::size_t i = count_; i > 0; --i) mutexes_[i - 1]->unlock();
}

// Reduces a ternary raster operation to the binary R2_ code of pen and destination, or returns 0
// when the result depends on the source. PATCOPY has code 0xF0, set only where p is 1, so table
// bits 2 and 3 give 12 and the result is 13, R2_COPYPEN. SRCCOPY, 0xCC, differs between s = 0 and
// s = 1 at once and gives 0.
int Rop3AsRop2(DWORD rop) {
  const unsigned code = (rop >> 16) & 0xff;
  auto bit = [code](unsigned p, unsigned s, unsigned d) { return (code >> ((p << 2) | (s << 1) | d)) & 1u; };
  unsigned table = 0;
  for (unsigned p = 0; p < 2; ++p) {
    for (unsigned d = 0; d < 2; ++d) {
      // Both source values must agree for each pair of p and d; one difference means a source is
      // needed.
      if (bit(p, 0, d) != bit(p, 1, d)) return 0;
      table |= bit(p, 0, d) << (2 * p + d);
    }
  }
  return static_cast<int>(table) + 1;
}

// ---- Display DCs (the host's side) ----

HDC CreateDisplayDC(const std::shared_ptr<Display>& display) {
  if (!display) return nullptr;
  auto dc = std::make_shared<DcObject>();
  dc->display = display;
  dc->device = display->kind;
  InitialState(dc->state);
  return static_cast<HDC>(AddObject(std::move(dc)));
}

HDC CreateScreenDC(std::function<std::shared_ptr<Display>()> target) {
  if (!target) return nullptr;
  auto dc = std::make_shared<DcObject>();
  // The display is asked for at each use (FindDc), the first included: a DC taken before the
  // screen's display exists (a saver's, before its window covers the screen) makes none.
  dc->follow = std::move(target);
  InitialState(dc->state);
  return static_cast<HDC>(AddObject(std::move(dc)));
}

void ReleaseDisplayDC(HDC dc) {
  // Found without following the screen: a DC going away asks for no display.
  if (FindObjectAs<DcObject>(dc, ObjectKind::Dc)) RemoveObject(dc);
}

// The batch holds the DC's lock and its display's, in the order DcLock takes them.
struct DrawingBatch::Held final : YieldableLock {
  // Owning the DC here keeps its mutex alive until the batch has unlocked it, even if the handle
  // is deleted meanwhile.
  std::shared_ptr<DcObject> dc;
  std::vector<std::mutex*> mutexes;

  void Release() override {
    if (dc->display) dc->display->WakeIfDue();
    for (auto it = mutexes.rbegin(); it != mutexes.rend(); ++it) (*it)->unlock();
  }
  void Reacquire() override {
    // The mutexes were sorted by address when the batch was made, so taking them again after a
    // yield follows the same order. The table is synchronised afterwards because other threads may
    // have drawn or changed it in between.
    for (std::mutex* m : mutexes) m->lock();
    if (dc->display) dc->display->SyncTable();
  }
};

// Holds the DC over many drawing calls, so that each DcLock inside finds its mutexes already held
// and skips them. An unknown handle leaves held_ null, and the destructor then does nothing.
DrawingBatch::DrawingBatch(HDC dc) {
  SafePoint();
  auto d = FindDc(dc);
  if (!d) return;
  held_ = std::make_unique<Held>();
  held_->dc = std::move(d);
  for (std::mutex* m : {&held_->dc->mutex, held_->dc->display ? &held_->dc->display->mutex : nullptr})
    if (m && !HeldByBatch(m)) held_->mutexes.push_back(m);  // a nested batch adds nothing
  std::sort(held_->mutexes.begin(), held_->mutexes.end());
  // A present that found the display held by the last step goes first (the host presents at
  // least once a refresh), but a step waits no longer than about one refresh for it.
  constexpr int kPresentTurnMs = 20;
  // Only an outermost batch waits, and it does so before taking its locks: the present needs the
  // display's mutex, which waiting under the lock would withhold.
  if (tBatchHeld.empty() && held_->dc->display && held_->dc->display->presentWanted.load()) {
    LayerWait wait;
    held_->dc->display->AwaitPresent(kPresentTurnMs);
  }
  held_->Reacquire();
  // Listed only once they are really locked, since HeldByBatch makes DcLock and Follow rely on
  // this list. A nested batch on the same DC has an empty list and so neither locks nor unlocks.
  tBatchHeld.insert(tBatchHeld.end(), held_->mutexes.begin(), held_->mutexes.end());
  PushYieldableLock(held_.get());
}

DrawingBatch::~DrawingBatch() {
  if (!held_) return;
  // Unregistered first, so that no yield can release these locks while they are being given up for
  // good.
  PopYieldableLock(held_.get());
  for (std::mutex* m : held_->mutexes) std::erase(tBatchHeld, m);
  held_->Release();
}

}  // namespace layer::gfx

using namespace layer::gfx;

// A null `dc` means compatible with the screen, while a handle that names no DC fails. Only the
// device kind is taken over; pen, brush, font and the rest start from the defaults.
HDC CreateCompatibleDC(HDC dc) {
  auto memory = std::make_shared<DcObject>();
  if (dc) {
    auto base = FindDc(dc);
    if (!base) return nullptr;
    DcLock lock({base.get()});
    memory->device = base->device;
  } else {
    memory->device = CurrentScreenKind();
  }
  InitialState(memory->state);
  return static_cast<HDC>(AddObject(std::move(memory)));
}

BOOL DeleteDC(HDC dc) {
  auto object = FindDc(dc);
  if (!object) return FALSE;
  {
    DcLock lock({object.get()});
    // The bitmap is freed here and not left to the destructor, because another thread's reference
    // may keep the DC object alive after its handle is gone.
    Release(object->state.bitmap, object.get());
    object->state.bitmap.reset();
    object->saved.clear();
  }
  return RemoveObject(dc) ? TRUE : FALSE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle) {
  auto target = FindDc(dc);
  auto object = FindObject(handle);
  if (!target || !object) return nullptr;
  if (object->kind == ObjectKind::Region) {
    // For a region the result is the region's kind cast to a handle, not a previous object to
    // select back. This runs before the DcLock below, as SelectClipRgn finds the DC by handle
    // itself.
    const int kind = SelectClipRgn(dc, static_cast<HRGN>(handle));
    return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(kind));
  }
  DcLock lock({target.get()});
  DcState& s = target->state;
  HGDIOBJ previous = nullptr;
  switch (object->kind) {
    case ObjectKind::Pen:
      previous = std::exchange(s.penHandle, handle);
      s.pen = std::static_pointer_cast<PenObject>(object);
      break;
    case ObjectKind::Brush:
      previous = std::exchange(s.brushHandle, handle);
      s.brush = std::static_pointer_cast<BrushObject>(object);
      break;
    case ObjectKind::Font:
      previous = std::exchange(s.fontHandle, handle);
      s.font = std::static_pointer_cast<FontObject>(object);
      break;
    case ObjectKind::Bitmap: {
      // Only a memory DC can change its surface; a window's or the screen's DC draws on its
      // display.
      if (!target->IsMemory()) return nullptr;
      auto bitmap = std::static_pointer_cast<BitmapObject>(object);
      if (bitmap->stock) {
        Release(s.bitmap, target.get());
        s.bitmap.reset();
      } else {
        if (!Claim(*bitmap, target.get())) return nullptr;  // selected into another DC
        // The new bitmap is claimed before the old one is released, so a failure leaves the DC as
        // it was. Selecting the bitmap already held must not release it, or another DC could take
        // it while this one draws on it.
        if (s.bitmap != bitmap) Release(s.bitmap, target.get());
        s.bitmap = bitmap;
      }
      previous = std::exchange(s.bitmapHandle, handle);
      // A clip region belongs to the old surface's coordinates; Windows resets it too.
      s.clip.reset();
      break;
    }
    default: return nullptr;
  }
  return previous;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  auto target = FindDc(dc);
  if (!target) return nullptr;
  DcLock lock({target.get()});
  switch (type) {
    case OBJ_PEN: return target->state.penHandle;
    case OBJ_BRUSH: return target->state.brushHandle;
    case OBJ_FONT: return target->state.fontHandle;
    case OBJ_PAL: return target->state.paletteHandle;
    case OBJ_BITMAP: return target->IsMemory() ? target->state.bitmapHandle : nullptr;
    default: return nullptr;
  }
}

// Pens, brushes and fonts may be deleted while selected: the DC's state shares ownership of the
// object, so drawing goes on with it. Bitmaps are refused while a DC has claimed them.
BOOL DeleteObject(HGDIOBJ handle) {
  auto object = FindObject(handle);
  if (!object || object->kind == ObjectKind::Dc) return FALSE;
  if (object->kind == ObjectKind::Bitmap && static_cast<BitmapObject&>(*object).selectedInto.load() != nullptr) {
    return FALSE;  // still selected into a DC
  }
  return RemoveObject(handle) ? TRUE : FALSE;
}

HGDIOBJ GetStockObject(int which) { return StockObject(which); }

int SaveDC(HDC dc) {
  auto target = FindDc(dc);
  if (!target) return 0;
  DcLock lock({target.get()});
  // The copy shares the selected objects but adds no claim on the bitmap, so another DC may take
  // that bitmap once this one selects a different one. RestoreDC has to allow for this.
  target->saved.push_back(target->state);
  return static_cast<int>(target->saved.size());
}

BOOL RestoreDC(HDC dc, int level) {
  auto target = FindDc(dc);
  if (!target) return FALSE;
  DcLock lock({target.get()});
  const int depth = static_cast<int>(target->saved.size());
  // Levels count from 1, and negative ones count back from the newest. With three saved states, -1
  // gives 3, -3 gives 1, and -4 gives 0, which is refused.
  const int wanted = level < 0 ? depth + 1 + level : level;
  if (level == 0 || wanted < 1 || wanted > depth) return FALSE;
  DcState restored = std::move(target->saved[wanted - 1]);
  // Drops the restored level and every later one: restoring level 2 of 3 leaves only level 1.
  target->saved.resize(wanted - 1);
  DcState& s = target->state;
  if (restored.bitmap != s.bitmap) {
    // A null bitmap stands for the stock one and needs no claim. When the claim fails, the other
    // parts of the state are still restored and the call succeeds.
    if (restored.bitmap && !Claim(*restored.bitmap, target.get())) {
      restored.bitmap = s.bitmap;  // taken by another DC meanwhile: keep the current one
      restored.bitmapHandle = s.bitmapHandle;
    } else {
      Release(s.bitmap, target.get());
    }
  }
  s = std::move(restored);
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  auto target = FindDc(dc);
  if (!target) return 0;
  // A window's or the screen's DC describes the screen, which the palette saver makes a
  // palette display for its whole process.
  const bool palette =
      target->device == DisplayKind::Palette8 || (!target->IsMemory() && CurrentScreenKind() == DisplayKind::Palette8);
  const ScreenSize screen = CurrentScreenSize();
  switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 pixels per inch: width / 96 * 25.4 written in integers and rounded down. A
    // width of 1920 gives 508, and 1024 gives 270.
    case HORZSIZE: return screen.width * 254 / 960;
    case VERTSIZE: return screen.height * 254 / 960;
    case HORZRES: return screen.width;
    case VERTRES: return screen.height;
    case BITSPIXEL: return palette ? 8 : 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case NUMCOLORS: return palette ? 20 : -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
             (palette ? RC_PALETTE : 0);
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return palette ? 256 : 0;
    case NUMRESERVED: return palette ? 20 : 0;
    case COLORRES: return palette ? 18 : 24;
    case VREFRESH: return 60;
    default: return 0;
  }
}

BOOL GdiFlush() { return TRUE; }  // every call completes before it returns

HPEN CreatePen(int style, int width, COLORREF colour) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
  // Dashed styles are drawn solid; an inside frame keeps its style (shapes shrink their box
  // for it); width is taken as its magnitude.
  if (style != PS_NULL && style != PS_INSIDEFRAME) style = PS_SOLID;
  // Widened to 64 bits before taking the magnitude, since the absolute value of INT_MIN does not
  // fit an int. A width of -3 becomes 3, 0 stays 0, and anything above 65536 is cut to that.
  width = static_cast<int>(std::min<std::int64_t>(std::abs(std::int64_t{width}), 1 << 16));
  return static_cast<HPEN>(AddObject(std::make_shared<PenObject>(style, width, colour)));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  // The colour is passed on as a COLORREF, tag included, and turned into a pixel value only when
  // drawing, by ResolveOn. One brush can therefore serve mono, 8-bit and true-colour targets.
  return static_cast<HBRUSH>(AddObject(std::make_shared<BrushObject>(false, colour)));
}
