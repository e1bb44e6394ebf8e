#pragma once
// Small surfaces to draw on and ASCII pictures of them: '#' for white, '.' for black, and
// other letters for other colours where a test names them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "layer/display.h"
#include "win/gdi.h"

namespace gfxtest {

enum class Format { Mono, Index8, Rgb32, PaletteDisplay, TrueColorDisplay };

inline const char* Name(Format f) {
  switch (f) {
    case Format::Mono: return "Mono";
    case Format::Index8: return "Index8";
    case Format::Rgb32: return "Rgb32";
    case Format::PaletteDisplay: return "PaletteDisplay";
    case Format::TrueColorDisplay: return "TrueColorDisplay";
  }
  return "?";
}

// A DC on a w x h surface of the given format, cleared to black.
class Canvas {
 public:
  Canvas(Format format, int w, int h) : width(w), height(h) {
    if (format == Format::PaletteDisplay || format == Format::TrueColorDisplay) {
      display = layer::gfx::CreateDisplay(
          w, h,
          format == Format::PaletteDisplay ? layer::gfx::DisplayKind::Palette8 : layer::gfx::DisplayKind::TrueColor);
      dc = layer::gfx::CreateDisplayDC(display);
    } else {
      dc = CreateCompatibleDC(nullptr);
      const UINT bpp = format == Format::Mono ? 1 : format == Format::Index8 ? 8 : 32;
      bitmap = CreateBitmap(w, h, 1, bpp, nullptr);
      previous = SelectObject(dc, bitmap);
    }
    PatBlt(dc, 0, 0, w, h, BLACKNESS);
  }
  ~Canvas() {
    if (display) {
      layer::gfx::ReleaseDisplayDC(dc);
    } else {
      SelectObject(dc, previous);
      DeleteObject(bitmap);
      DeleteDC(dc);
    }
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // '#' white, '.' black, '?' anything else; read with the clip region lifted.
  std::string Picture() const {
    const int saved = SaveDC(dc);
    SelectClipRgn(dc, nullptr);
    std::string out;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        out += c == RGB(255, 255, 255) ? '#' : c == RGB(0, 0, 0) ? '.' : '?';
      }
      out += '\n';
    }
    RestoreDC(dc, saved);
    return out;
  }

  int CountWhite() const {
    const int saved = SaveDC(dc);
    SelectClipRgn(dc, nullptr);
    int n = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) n += GetPixel(dc, x, y) == RGB(255, 255, 255);
    }
    RestoreDC(dc, saved);
    return n;
  }

  int width, height;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  std::shared_ptr<layer::gfx::Display> display;
};

// Joins picture rows given one per argument, for readable expectations.
inline std::string Rows(std::initializer_list<const char*> rows) {
  std::string out;
  for (const char* r : rows) {
    out += r;
    out += '\n';
  }
  return out;
}

// Selects a pen and a brush for the life of the object and deletes them after.
class Tools {
 public:
  Tools(HDC dc, HPEN pen, HBRUSH brush) : dc_(dc), pen_(pen), brush_(brush) {
    oldPen_ = SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
    oldBrush_ = SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
  }
  ~Tools() {
    SelectObject(dc_, oldPen_);
    SelectObject(dc_, oldBrush_);
    if (pen_) DeleteObject(pen_);
    if (brush_) DeleteObject(brush_);
  }
  Tools(const Tools&) = delete;
  Tools& operator=(const Tools&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  HGDIOBJ oldPen_, oldBrush_;
};

inline HPEN WhitePen(int width = 0) { return CreatePen(PS_SOLID, width, RGB(255, 255, 255)); }
inline HBRUSH WhiteBrush() { return CreateSolidBrush(RGB(255, 255, 255)); }

inline const std::vector<Format>& AllFormats() {
  static const std::vector<Format> all = {Format::Mono, Format::Index8, Format::Rgb32, Format::PaletteDisplay,
                                          Format::TrueColorDisplay};
  return all;
}

// A logical palette of n entries, entry i = (i, 255 - i, 7) with the given flags.
inline std::vector<BYTE> PaletteBlock(int n, BYTE flags) {
  std::vector<BYTE> block(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(n);
  for (int i = 0; i < n; ++i) lp->palPalEntry[i] = {BYTE(i), BYTE(255 - i), 7, flags};
  return block;
}

// The colour of entry i of PaletteBlock.
inline COLORREF Entry(int i) { return RGB(BYTE(i), BYTE(255 - i), 7); }

// 236 reserved entries of PaletteBlock, selected and realised in dc, as the palette saver does.
inline HPALETTE RealiseTestPalette(HDC dc) {
  auto block = PaletteBlock(236, PC_RESERVED);
  HPALETTE p = CreatePalette(reinterpret_cast<LOGPALETTE*>(block.data()));
  SelectPalette(dc, p, FALSE);
  RealizePalette(dc);
  return p;
}

// A w x h 8-bit DIB header with a 236-entry palette-index table, entry i = i, followed by room
// for 256 table words.
struct PalDib {
  BITMAPINFOHEADER header{};
  WORD table[256];
  PalDib(int w, int h) {
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BI_RGB;
    header.biClrUsed = 236;
    for (int i = 0; i < 256; ++i) table[i] = static_cast<WORD>(i);
  }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

class EveryFormat : public ::testing::TestWithParam<Format> {};

inline std::string FormatName(const ::testing::TestParamInfo<Format>& info) { return Name(info.param); }

}  // namespace gfxtest
