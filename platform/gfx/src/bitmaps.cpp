// Bitmaps and the object queries (GetObjectA, GetObjectType).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "dc.h"
#include "layer/threads.h"

using namespace layer::gfx;

// Creates bitmap objects around a Surface and answers questions about an object from its handle.
// Both create calls check the sides against kMaxSurfaceSide, turn a zero side into a 1 x 1 mono
// bitmap and register the result with AddObject. The query calls look the handle up with
// FindObject and branch on the object's kind. A null handle or a 0 reports that a call could not
// do its work.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  auto object = FindDc(dc);
  if (!object || width < 0 || height < 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
    return nullptr;
  }
  DcLock lock({object.get()});
  Surface* target = object->Target();
  // A DC that draws on nothing at present still gets a bitmap, in mono.
  PixelFormat format = target ? target->format : PixelFormat::Mono1;
  if (width == 0 || height == 0) {
    width = height = 1;
    format = PixelFormat::Mono1;
  }
  Surface s = Surface::Make(width, height, format);
  // Indices need a table to mean colours, so the bitmap starts with the one its DC's surface uses
  // now.
  if (format == PixelFormat::Index8 && target) s.colours = target->colours;
  return static_cast<HBITMAP>(AddObject(std::make_shared<BitmapObject>(std::move(s))));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 0 || height < 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide || planes != 1) {
    return nullptr;
  }
  if (width == 0 || height == 0) {
    width = height = 1;
    bitsPerPixel = 1;
    bits = nullptr;
  }
  PixelFormat format;
  switch (bitsPerPixel) {
    case 1: format = PixelFormat::Mono1; break;
    case 8: format = PixelFormat::Index8; break;
    case 32: format = PixelFormat::Rgb32; break;
    default: return nullptr;
  }
  Surface s = Surface::Make(width, height, format);
  if (bits) {
    // Rows of the initial bits are padded to 16 bits.
    const auto* src = static_cast<const BYTE*>(bits);
    // A 1-bit row 17 pixels wide takes (17 + 15) / 16 * 2 = 4 bytes.
    const std::size_t rowBytes = ((std::size_t(width) * bitsPerPixel + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
      const BYTE* row = src + rowBytes * y;
      for (int x = 0; x < width; ++x) {
        std::uint32_t v = 0;
        if (format == PixelFormat::Mono1) {
          // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 and shifts it
          // right by 5.
          v = (row[x >> 3] >> (7 - (x & 7))) & 1u;
        } else if (format == PixelFormat::Index8) {
          v = row[x];
        } else {
          // Bytes come in blue, green, red order and the fourth is dropped, which gives
          // 0x00RRGGBB.
          v = row[4 * x] | (std::uint32_t(row[4 * x + 1]) << 8) | (std::uint32_t(row[4 * x + 2]) << 16);
        }
        s.Set(x, y, v);
      }
    }
  }
  return static_cast<HBITMAP>(AddObject(std::make_shared<BitmapObject>(std::move(s))));
}

int GetObjectA(HGDIOBJ handle, int size, LPVOID out) {
  auto object = FindObject(handle);
  if (!object) return 0;
  switch (object->kind) {
    case ObjectKind::Bitmap: {
      // A null buffer asks for the size to provide; a buffer that is too small gets nothing and 0.
      if (!out) return sizeof(BITMAP);
      if (size < int(sizeof(BITMAP))) return 0;
      auto& s = static_cast<BitmapObject&>(*object).surface;
      const int bpp = s.format == PixelFormat::Mono1 ? 1 : s.format == PixelFormat::Index8 ? 8 : 32;
      // Reports rows padded to 16 bits, as CreateBitmap reads them, and a null bmBits, so callers
      // cannot reach the pixels through it.
      BITMAP bm{0, s.width, s.height, ((s.width * bpp + 15) / 16) * 2, 1, WORD(bpp), nullptr};
      std::memcpy(out, &bm, sizeof bm);
      return sizeof bm;
    }
    case ObjectKind::Font: {
      if (!out) return sizeof(LOGFONTA);
      if (size < int(sizeof(LOGFONTA))) return 0;
      std::memcpy(out, &static_cast<FontObject&>(*object).font, sizeof(LOGFONTA));
      return sizeof(LOGFONTA);
    }
    case ObjectKind::Palette: {
      if (!out) return sizeof(WORD);
      if (size < int(sizeof(WORD))) return 0;
      const WORD n = static_cast<WORD>(static_cast<PaletteObject&>(*object).Size());
      std::memcpy(out, &n, sizeof n);
      return sizeof n;
    }
    default: return 0;
  }
}

DWORD GetObjectType(HGDIOBJ handle) {
  auto object = FindObject(handle);
  if (!object) return 0;
  switch (object->kind) {
    case ObjectKind::Pen: return OBJ_PEN;
    case ObjectKind::Brush: return OBJ_BRUSH;
    case ObjectKind::Bitmap: return OBJ_BITMAP;
    case ObjectKind::Region: return OBJ_REGION;
    case ObjectKind::Palette: return OBJ_PAL;
    case ObjectKind::Font: return OBJ_FONT;
    case ObjectKind::Dc: return static_cast<DcObject&>(*object).IsMemory() ? OBJ_MEMDC : OBJ_DC;
  }
  return 0;
}
