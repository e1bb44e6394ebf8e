#pragma once
// GDI objects and the handle table. Every handle a program holds is looked up here; a null,
// deleted or foreign handle, or one of the wrong kind, is refused and never dereferenced.
// Pens, brushes and fonts never change after creation; regions and palettes have their own
// leaf lock (no other lock is taken while one is held); bitmaps are drawn on only through the
// one DC they are selected into, under that DC's lock.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "layer/display.h"
#include "region.h"
#include "surface.h"
#include "win/gdi.h"

namespace layer::gfx {

enum class ObjectKind { Pen, Brush, Bitmap, Region, Palette, Font, Dc };

struct GdiObject {
  explicit GdiObject(ObjectKind k) : kind(k) {}
  virtual ~GdiObject() = default;
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  const ObjectKind kind;
  bool stock = false;
};

struct PenObject : GdiObject {
  PenObject(int s, int w, COLORREF c) : GdiObject(ObjectKind::Pen), style(s), width(w), colour(c) {}
  int style;
  int width;
  COLORREF colour;
  bool IsNull() const { return style == PS_NULL; }
};

struct BrushObject : GdiObject {
  BrushObject(bool n, COLORREF c) : GdiObject(ObjectKind::Brush), null(n), colour(c) {}
  bool null;
  COLORREF colour;
};

struct BitmapObject : GdiObject {
  explicit BitmapObject(Surface s) : GdiObject(ObjectKind::Bitmap), surface(std::move(s)) {}
  Surface surface;
  std::atomic<const void*> selectedInto{nullptr};  // the DC holding it, if any
};

struct RegionObject : GdiObject {
  explicit RegionObject(Region r) : GdiObject(ObjectKind::Region), region(std::move(r)) {}
  std::mutex mutex;
  Region region;
  Region Copy() {
    std::lock_guard lock(mutex);
    return region;
  }
};

class DisplayImpl;

struct PaletteObject : GdiObject {
  explicit PaletteObject(std::vector<PALETTEENTRY> e) : GdiObject(ObjectKind::Palette), entries(std::move(e)) {}
  std::mutex mutex;
  std::vector<PALETTEENTRY> entries;
  std::vector<std::weak_ptr<Display>> realisedOn;  // palette displays showing its entries
  bool isDefault = false;

  // The hardware entry logical entry i occupies once realised on a palette display.
  int HardwareIndex(unsigned i);
  // The colour (0x00RRGGBB) of entry i; entry 0 for an index past the end.
  std::uint32_t Colour(unsigned i);
  std::size_t Size();
  unsigned Nearest(std::uint32_t rgb);
};

struct FontObject : GdiObject {
  explicit FontObject(const LOGFONTA& f) : GdiObject(ObjectKind::Font), font(f) {}
  LOGFONTA font;
};

// A COLORREF's 0x00BBGGRR as 0x00RRGGBB and back.
inline std::uint32_t RgbOf(COLORREF c) { return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff); }
inline COLORREF ColorRefOf(std::uint32_t rgb) { return RgbOf(rgb); }

// ---- The handle table ----
HGDIOBJ AddObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle);
template <typename T>
std::shared_ptr<T> FindObjectAs(HGDIOBJ handle, ObjectKind kind) {
  auto object = FindObject(handle);
  if (!object || object->kind != kind) return nullptr;
  return std::static_pointer_cast<T>(std::move(object));  // moved: no second count of the object
}
// Removes the handle; false for unknown handles. Stock objects stay (and report success).
bool RemoveObject(HGDIOBJ handle);
HGDIOBJ StockObject(int which);
std::shared_ptr<PaletteObject> DefaultPalette();

// Index of the static colour nearest to rgb (0..9, 246..255).
int NearestStaticEntry(std::uint32_t rgb);
int NearestInTable(const std::array<std::uint32_t, 256>& table, std::uint32_t rgb);

// The nearest entry of an 8-bit surface's table for true colours, in a small direct-mapped
// cache: a picture repeats its colours, and matching one searches all 256 entries.
class NearestColours {
 public:
  std::uint32_t operator()(const std::array<std::uint32_t, 256>& table, std::uint32_t rgb) {
    if (!entries_) entries_ = std::make_unique<Entry[]>(kSize);
    Entry& entry = entries_[(rgb * 2654435761u) >> (32 - kBits)];
    if (!entry.used || entry.rgb != rgb) entry = {rgb, static_cast<std::uint32_t>(NearestInTable(table, rgb)), true};
    return entry.index;
  }

 private:
  static constexpr int kBits = 12;
  static constexpr std::size_t kSize = std::size_t{1} << kBits;
  struct Entry {
    std::uint32_t rgb = 0;
    std::uint32_t index = 0;
    bool used = false;
  };
  std::unique_ptr<Entry[]> entries_;
};

}  // namespace layer::gfx
