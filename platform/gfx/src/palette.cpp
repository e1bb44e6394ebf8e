// Logical palettes and the palette display's hardware table. Realising a palette on the
// palette display puts its entries at hardware entries 10..245 (entry i at i + 10) next to the
// 20 static colours; AnimatePalette rewrites reserved entries and the hardware table behind
// them, and no pixel changes.

#include <cstring>
#include <utility>

#include "dc.h"

using namespace layer::gfx;

namespace {

std::shared_ptr<PaletteObject> FindPalette(HPALETTE palette) {
  return FindObjectAs<PaletteObject>(palette, ObjectKind::Palette);
}

std::uint32_t RgbOfEntry(const PALETTEENTRY& e) {
  return (std::uint32_t(e.peRed) << 16) | (std::uint32_t(e.peGreen) << 8) | e.peBlue;
}

// Hands the palette's entries to the display's hardware table (entries 10..245); needs no
// display lock, so animating never waits for drawing.
void WriteHardware(Display& display, PaletteObject& palette) {
  // The index i stands for hardware entry i + 10. Every keep bit starts set and is cleared only
  // where a colour is supplied: a 16-entry palette clears bits 0..15 and leaves 16..235 set, so
  // the zeros left in animated there are not meant as black.
  std::array<std::uint32_t, 236> animated{};
  std::bitset<236> keep;
  keep.set();
  {
    // The block ends before SetAnimated, so the palette's leaf lock is not held during the call
    // into the display.
    std::lock_guard lock(palette.mutex);
    const std::size_t n = std::min<std::size_t>(palette.entries.size(), 236);
    for (std::size_t i = 0; i < n; ++i) {
      // An explicit entry names a hardware index instead of a colour, so its red, green and blue
      // bytes must not be written; its keep bit stays set.
      if (palette.entries[i].peFlags & PC_EXPLICIT) continue;
      animated[i] = RgbOfEntry(palette.entries[i]);
      keep[i] = false;
    }
  }
  display.SetAnimated(animated, keep);
}

}  // namespace

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  // Refusing zero entries means a palette made here has an entry 0, which lookups past the end
  // fall back to.
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) return nullptr;
  std::vector<PALETTEENTRY> entries(palette->palNumEntries);
  // The caller's block must really hold palNumEntries entries after the header; they are copied,
  // so it may be freed afterwards.
  std::memcpy(entries.data(), palette->palPalEntry, entries.size() * sizeof(PALETTEENTRY));
  return static_cast<HPALETTE>(AddObject(std::make_shared<PaletteObject>(std::move(entries))));
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL /*forceBackground*/) {
  auto d = FindDc(dc);
  auto p = FindPalette(palette);
  if (!d || !p) return nullptr;
  DcLock lock({d.get()});
  // The shared pointer keeps the palette alive while selected, even if its handle is removed. The
  // handle is stored beside it only so that the next call can return it for restoring. Nothing
  // reaches the hardware table until RealizePalette.
  d->state.palette = p;
  return static_cast<HPALETTE>(std::exchange(d->state.paletteHandle, palette));
}

UINT RealizePalette(HDC dc) {
  auto d = FindDc(dc);
  if (!d) return static_cast<UINT>(-1);  // GDI_ERROR
  DcLock lock({d.get()});
  auto palette = d->state.palette;
  if (!d->display || d->display->kind != DisplayKind::Palette8 || !palette) return 0;
  Display& display = *d->display;
  // The default palette writes no entries. Clearing realisedId also makes AnimatePalette pass over
  // this display for the palette realised before.
  if (palette->isDefault) {
    display.realised.reset();
    display.realisedId = nullptr;
    return 0;
  }
  WriteHardware(display, *palette);
  display.SyncTable();
  display.realised = palette;
  display.realisedId = palette.get();
  // Taken only now because WriteHardware locks the same non-recursive mutex; holding it across
  // that call would deadlock.
  std::lock_guard paletteLock(palette->mutex);
  // Dropping dead displays and adding this one only if absent keeps the list from growing with
  // each realisation and AnimatePalette from writing one display twice.
  std::erase_if(palette->realisedOn, [](const std::weak_ptr<Display>& w) { return w.expired(); });
  bool known = false;
  for (const auto& w : palette->realisedOn) known = known || w.lock() == d->display;
  if (!known) palette->realisedOn.push_back(d->display);
  return static_cast<UINT>(std::min<std::size_t>(palette->entries.size(), 236));
}

BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto p = FindPalette(palette);
  if (!p || !entries) return FALSE;
  // Strong references are gathered under the palette lock and used after it is released, since
  // WriteHardware takes that lock itself.
  std::vector<std::shared_ptr<Display>> displays;
  {
    std::lock_guard lock(p->mutex);
    if (start >= p->entries.size()) return FALSE;
    const std::size_t end = std::min<std::size_t>(p->entries.size(), std::size_t{start} + count);
    // Only reserved entries may change.
    for (std::size_t i = start; i < end; ++i) {
      PALETTEENTRY& e = p->entries[i];
      if (!(e.peFlags & PC_RESERVED)) continue;
      // The input is indexed from start, and skipped entries still use up their place: with start
      // 10, entry 12 reads entries[2]. Flags are not copied, so a reserved entry stays reserved.
      const PALETTEENTRY& n = entries[i - start];
      e.peRed = n.peRed;
      e.peGreen = n.peGreen;
      e.peBlue = n.peBlue;
    }
    for (const auto& w : p->realisedOn) {
      if (auto display = w.lock()) displays.push_back(std::move(display));
    }
  }
  // A display stays listed after another palette is realised on it, so realisedId decides whether
  // it still shows this one. Success is returned even when no display does.
  for (const auto& display : displays)
    if (display->realisedId.load() == p.get()) WriteHardware(*display, *p);
  return TRUE;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
  auto p = FindPalette(palette);
  if (!p) return CLR_INVALID;
  return p->Nearest(RgbOf(colour));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
  auto p = FindPalette(palette);
  if (!p) return 0;
  std::lock_guard lock(p->mutex);
  const std::size_t size = p->entries.size();
  // A null buffer asks for the palette's size; start and count are ignored.
  if (!entries) return static_cast<UINT>(size);
  if (start >= size) return 0;
  const std::size_t n = std::min<std::size_t>(count, size - start);
  std::memcpy(entries, p->entries.data() + start, n * sizeof(PALETTEENTRY));
  return static_cast<UINT>(n);
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto p = FindPalette(palette);
  if (!p || !entries || p->stock) return 0;
  std::lock_guard lock(p->mutex);
  const std::size_t size = p->entries.size();
  if (start >= size) return 0;
  const std::size_t n = std::min<std::size_t>(count, size - start);
  // Flags are copied too, unlike in AnimatePalette. No WriteHardware call follows; that happens in
  // RealizePalette or AnimatePalette.
  std::memcpy(p->entries.data() + start, entries, n * sizeof(PALETTEENTRY));
  return static_cast<UINT>(n);
}

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries) {
  auto d = FindDc(dc);
  if (!d) return 0;
  DcLock lock({d.get()});
  if (d->device != DisplayKind::Palette8) return 0;
  if (!entries) return 256;
  if (start >= 256) return 0;
  // A palette device without a display still answers, from the static table.
  const auto& table = d->display ? d->display->surface.colours : StaticHardwareTable();
  const UINT n = std::min<UINT>(count, 256 - start);
  for (UINT i = 0; i < n; ++i) {
    const std::uint32_t c = table[start + i];
    entries[i] = {BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0};
  }
  return n;
}

COLORREF GetNearestColor(HDC dc, COLORREF colour) {
  auto d = FindDc(dc);
  if (!d) return CLR_INVALID;
  DcLock lock({d.get()});
  Surface* t = d->Target();
  if (!t) return CLR_INVALID;
  // The colour is resolved to a value on the target surface and turned back into a colour, so the
  // answer depends on what that surface can hold.
  return d->ColourAt(*t, d->ResolveOn(*t, colour));
}
