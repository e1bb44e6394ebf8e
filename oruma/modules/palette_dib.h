#pragma once
// The header of the 8-bit DIBs the modules paint with: a colour table of palette indices
// 0..entries-1 (DIB_PAL_COLORS), so that a pixel value is an entry of the module palette.

#include <cstring>

#include "win/gdi.h"

// `memory` holds a BITMAPINFOHEADER followed by room for `entries` WORD indices.
inline void InitPaletteDib(void* memory, int width, int height, int entries) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biCompression = BI_RGB;
  h.biClrUsed = static_cast<DWORD>(entries);
  auto* bytes = static_cast<BYTE*>(memory);
  std::memcpy(bytes, &h, sizeof h);
  for (WORD i = 0; i < entries; ++i) std::memcpy(bytes + sizeof h + 2 * i, &i, sizeof i);
}
