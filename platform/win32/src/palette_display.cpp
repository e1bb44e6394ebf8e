// The palette display on true-colour Windows. A program that asked for one (SetDisplayKind
// Palette8) draws on its saver window through a memory DC holding an 8-bit DIB section: its
// pixels are hardware palette indices, its colour table is the hardware palette (the 20 static
// colours at 0..9 and 246..255, the realised logical palette at 10..245), and the window shows
// it through that table after every frame, so AnimatePalette moves the colours on any screen.
// On a real 256-colour mode the system's own palette does all this and nothing is emulated.
//
// GDI maps a PALETTEINDEX colour to the nearest entry of a DIB's table by its RGB value, so the
// colours of a logical palette are kept distinct from one another and from the static colours
// (a twin moves by a step of one in blue or green, which no eye can tell): then PALETTEINDEX(i)
// lands on exactly hardware entry 10 + i.

#define SAVERS_WIN32_BACKEND
#include "palette_display.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "layer/host.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr int kStaticLow = 10;
constexpr int kFirstAnimated = 10;
constexpr int kAnimated = 236;

// One saver window's emulated surface.
struct Surface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr, previous = nullptr;
  int width = 0, height = 0;
  HPALETTE palette = nullptr;  // the logical palette selected into it, if any
};

std::mutex lock;
std::map<HWND, Surface> surfaces;
std::map<HDC, HWND> owners;    // surface DC -> its window
std::map<HWND, HDC> paintDcs;  // a saver window inside BeginPaint -> the DC BeginPaint gave

bool ScreenHasPalette() {
  HDC screen = GetDC(nullptr);
  const bool palette = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
  ReleaseDC(nullptr, screen);
  return palette;
}

bool Emulating() {
  static const bool trueColourScreen = !ScreenHasPalette();
  return trueColourScreen && layer::host::CurrentDisplayKind() == layer::gfx::DisplayKind::Palette8;
}

bool IsSaverWindow(HWND window) {
  char name[32] = {};
  return window != nullptr && GetClassNameA(window, name, sizeof name) > 0 &&
         std::string_view(name) == "WindowsScreenSaverClass";
}

// The system's 20 static colours, read once: every palette change of every frame needs them.
const std::array<RGBQUAD, 20>& StaticColours() {
  static const std::array<RGBQUAD, 20> colours = [] {
    PALETTEENTRY entries[20] = {};
    GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 20, entries);
    std::array<RGBQUAD, 20> read{};
    for (int i = 0; i < 20; ++i) read[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    return read;
  }();
  return colours;
}

std::uint32_t Key(BYTE r, BYTE g, BYTE b) { return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b; }

// Moves every entry that repeats an earlier one, or a static colour, to the nearest free value.
void MakeDistinct(std::vector<PALETTEENTRY>& entries) {
  std::unordered_set<std::uint32_t> used;
  for (const RGBQUAD& c : StaticColours()) used.insert(Key(c.rgbRed, c.rgbGreen, c.rgbBlue));
  for (PALETTEENTRY& e : entries) {
    for (int step = 0; used.count(Key(e.peRed, e.peGreen, e.peBlue)) != 0 && step < 512; ++step) {
      BYTE& channel = (step & 1) ? e.peGreen : e.peBlue;
      channel = channel < 255 ? static_cast<BYTE>(channel + 1) : static_cast<BYTE>(channel - 1);
    }
    used.insert(Key(e.peRed, e.peGreen, e.peBlue));
  }
}

std::vector<PALETTEENTRY> EntriesOf(HPALETTE palette) {
  const UINT n = GetPaletteEntries(palette, 0, 0, nullptr);
  std::vector<PALETTEENTRY> entries(n);
  if (n > 0) GetPaletteEntries(palette, 0, n, entries.data());
  return entries;
}

// The surface's colour table from its palette's entries (caller holds the lock).
void UpdateTable(const Surface& s) {
  const auto& statics = StaticColours();
  std::array<RGBQUAD, 256> table{};
  for (int i = 0; i < 10; ++i) {
    table[i] = statics[i];
    table[246 + i] = statics[kStaticLow + i];
  }
  if (s.palette != nullptr) {
    const auto entries = EntriesOf(s.palette);
    for (std::size_t i = 0; i < entries.size() && i < kAnimated; ++i)
      table[kFirstAnimated + i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  }
  SetDIBColorTable(s.dc, 0, 256, table.data());
}

void UpdateTablesOf(HPALETTE palette) {
  std::lock_guard guard(lock);
  for (auto& [window, s] : surfaces)
    if (s.palette == palette) UpdateTable(s);
}

Surface* SurfaceOfDc(HDC dc) {
  auto it = owners.find(dc);
  return it == owners.end() ? nullptr : &surfaces[it->second];
}

}  // namespace

namespace layer::win32 {

void PresentPaletteSurface(HWND window) {
  std::lock_guard guard(lock);
  auto it = surfaces.find(window);
  if (it == surfaces.end()) return;
  HDC screen = GetDC(window);
  BitBlt(screen, 0, 0, it->second.width, it->second.height, it->second.dc, 0, 0, SRCCOPY);
  ReleaseDC(window, screen);
}

void ForgetPaletteSurface(HWND window) {
  std::lock_guard guard(lock);
  auto it = surfaces.find(window);
  if (it == surfaces.end()) return;
  Surface& s = it->second;
  SelectObject(s.dc, s.previous);
  DeleteObject(s.bitmap);
  owners.erase(s.dc);
  DeleteDC(s.dc);
  surfaces.erase(it);
}

}  // namespace layer::win32

HDC SaversGetDC(HWND window) {
  if (!Emulating() || !IsSaverWindow(window)) return GetDC(window);
  std::lock_guard guard(lock);
  Surface& s = surfaces[window];
  if (s.dc == nullptr) {
    RECT client{};
    GetClientRect(window, &client);
    s.width = std::max<LONG>(client.right, 1);
    s.height = std::max<LONG>(client.bottom, 1);
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[256];
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), s.width, -s.height, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
    void* bits = nullptr;
    HDC screen = GetDC(window);
    s.dc = CreateCompatibleDC(screen);
    ReleaseDC(window, screen);
    s.bitmap = CreateDIBSection(s.dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    s.previous = static_cast<HBITMAP>(SelectObject(s.dc, s.bitmap));
    UpdateTable(s);
    owners[s.dc] = window;
  }
  return s.dc;
}

int SaversReleaseDC(HWND window, HDC dc) {
  {
    std::lock_guard guard(lock);
    if (owners.count(dc) == 0) return ReleaseDC(window, dc);
  }
  layer::win32::PresentPaletteSurface(window);  // the surface stays for the window's next GetDC
  return 1;
}

HDC SaversBeginPaint(HWND window, PAINTSTRUCT* paint) {
  HDC real = BeginPaint(window, paint);
  if (!Emulating() || !IsSaverWindow(window)) return real;
  paint->hdc = SaversGetDC(window);
  std::lock_guard guard(lock);
  paintDcs[window] = real;
  return paint->hdc;
}

BOOL SaversEndPaint(HWND window, const PAINTSTRUCT* paint) {
  PAINTSTRUCT real = *paint;
  bool emulated = false;
  {
    std::lock_guard guard(lock);
    if (auto it = paintDcs.find(window); it != paintDcs.end() && owners.count(paint->hdc) != 0) {
      real.hdc = it->second;  // EndPaint wants the DC BeginPaint gave back
      paintDcs.erase(it);
      emulated = true;
    }
  }
  if (emulated) layer::win32::PresentPaletteSurface(window);
  return EndPaint(window, &real);
}

HPALETTE SaversCreatePalette(const LOGPALETTE* palette) {
  if (!Emulating() || palette == nullptr) return CreatePalette(palette);
  std::vector<PALETTEENTRY> entries(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  MakeDistinct(entries);
  std::vector<BYTE> copy(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
  auto* distinct = reinterpret_cast<LOGPALETTE*>(copy.data());
  distinct->palVersion = palette->palVersion;
  distinct->palNumEntries = palette->palNumEntries;
  std::copy(entries.begin(), entries.end(), distinct->palPalEntry);
  return CreatePalette(distinct);
}

// The palette's entries with `count` of them from `start` replaced, made distinct as a whole.
static std::vector<PALETTEENTRY> Replaced(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* with) {
  auto entries = EntriesOf(palette);
  for (UINT i = 0; i < count && start + i < entries.size(); ++i) entries[start + i] = with[i];
  MakeDistinct(entries);
  return entries;
}

BOOL SaversAnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  if (!Emulating()) return AnimatePalette(palette, start, count, entries);
  const auto all = Replaced(palette, start, count, entries);
  const BOOL ok = AnimatePalette(palette, 0, static_cast<UINT>(all.size()), all.data());
  // On a true-colour screen AnimatePalette may leave the logical palette as it was.
  SetPaletteEntries(palette, 0, static_cast<UINT>(all.size()), all.data());
  UpdateTablesOf(palette);
  return ok;
}

UINT SaversSetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  if (!Emulating()) return SetPaletteEntries(palette, start, count, entries);
  const auto all = Replaced(palette, start, count, entries);
  SetPaletteEntries(palette, 0, static_cast<UINT>(all.size()), all.data());
  UpdateTablesOf(palette);
  return count;
}

HPALETTE SaversSelectPalette(HDC dc, HPALETTE palette, BOOL background) {
  HPALETTE before = SelectPalette(dc, palette, background);
  std::lock_guard guard(lock);
  if (Surface* s = SurfaceOfDc(dc)) {
    s->palette = palette;
    UpdateTable(*s);
  }
  return before;
}

UINT SaversRealizePalette(HDC dc) {
  {
    std::lock_guard guard(lock);
    if (Surface* s = SurfaceOfDc(dc)) {
      UpdateTable(*s);
      return s->palette != nullptr ? GetPaletteEntries(s->palette, 0, 0, nullptr) : 0;
    }
  }
  return RealizePalette(dc);
}

int SaversGetDeviceCaps(HDC dc, int index) {
  // The screen and the saver's surfaces are the palette display the program asked for.
  bool palette = false;
  if (Emulating()) {
    std::lock_guard guard(lock);
    palette = owners.count(dc) != 0 || GetObjectType(dc) == OBJ_DC;
  }
  if (palette) {
    switch (index) {
      case RASTERCAPS: return GetDeviceCaps(dc, RASTERCAPS) | RC_PALETTE;
      case BITSPIXEL: return 8;
      case PLANES: return 1;
      case SIZEPALETTE: return 256;
      case NUMRESERVED: return 20;
      case NUMCOLORS: return 20;
      case COLORRES: return 18;
      default: break;
    }
  }
  return GetDeviceCaps(dc, index);
}
