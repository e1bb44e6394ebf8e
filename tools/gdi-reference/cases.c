/* Draws every case of cases.h on an 8-bit DIB section and writes its pixels into the folder
 * given as the first argument, one "NAME.ref" a case: a line "width height", then a row of
 * two-digit hexadecimal colour indices per pixel row, top row first. Also writes
 * "palette.ref", the colour table, one "RRGGBB" a line. */

#include <stdio.h>
#include <string.h>
#include <windows.h>

static HBITMAP CaseBitmapBits(int width, int height, unsigned char** bits);

static HBITMAP CaseBitmap(int width, int height, const unsigned char* pixels) {
  unsigned char* bits = 0;
  const int pitch = (width + 3) & ~3;
  int y;
  HBITMAP bitmap = CaseBitmapBits(width, height, &bits);
  if (!bitmap) return 0;
  for (y = 0; y < height; ++y) memcpy(bits + y * pitch, pixels + y * width, (size_t)width);
  return bitmap;
}

#include "cases.h"

/* A top-down 8-bit DIB section with the case colour table, cleared to index 0. */
static HBITMAP CaseBitmapBits(int width, int height, unsigned char** bits) {
  CaseDibInfo info;
  void* memory = 0;
  HBITMAP bitmap;
  CaseDib(&info, 0, 0, 0);
  info.header.biWidth = width;
  info.header.biHeight = -height;
  bitmap = CreateDIBSection(0, (const BITMAPINFO*)&info, DIB_RGB_COLORS, &memory, 0, 0);
  if (!bitmap) return 0;
  memset(memory, 0, (size_t)(((width + 3) & ~3) * height));
  *bits = (unsigned char*)memory;
  return bitmap;
}

static int WritePicture(const char* folder, const char* name, const unsigned char* bits, int width, int height) {
  char path[MAX_PATH];
  const int pitch = (width + 3) & ~3;
  int x, y;
  FILE* f;
  snprintf(path, sizeof path, "%s\\%s.ref", folder, name);
  f = fopen(path, "w");
  if (!f) return 0;
  fprintf(f, "%d %d\n", width, height);
  for (y = 0; y < height; ++y) {
    for (x = 0; x < width; ++x) fprintf(f, "%02x", bits[y * pitch + x]);
    fputc('\n', f);
  }
  return fclose(f) == 0;
}

static int WritePalette(const char* folder) {
  char path[MAX_PATH];
  RGBQUAD table[256];
  int i;
  FILE* f;
  snprintf(path, sizeof path, "%s\\palette.ref", folder);
  f = fopen(path, "w");
  if (!f) return 0;
  CaseTable(table);
  for (i = 0; i < 256; ++i) fprintf(f, "%02x%02x%02x\n", table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
  return fclose(f) == 0;
}

int main(int argc, char** argv) {
  int i, failed = 0;
  if (argc != 2) {
    fprintf(stderr, "usage: cases FOLDER\n");
    return 2;
  }
  if (!WritePalette(argv[1])) return 1;
  for (i = 0; i < CASE_COUNT; ++i) {
    unsigned char* bits = 0;
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CaseBitmapBits(CASE_WIDTH, CASE_HEIGHT, &bits);
    HGDIOBJ old = SelectObject(dc, bitmap);
    kCases[i].draw(dc);
    GdiFlush();
    if (!WritePicture(argv[1], kCases[i].name, bits, CASE_WIDTH, CASE_HEIGHT)) {
      fprintf(stderr, "cases: cannot write %s\n", kCases[i].name);
      failed = 1;
    }
    CaseTools(dc, 0, 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  return failed;
}
