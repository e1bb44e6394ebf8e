// Handles and bad arguments: refused as the Windows calls refuse them, never a crash or a
// write outside a buffer.

#include <climits>

#include "gfx_fixture.h"

using namespace gfxtest;

// The pen is created and deleted first so that its stale value can serve as a dead handle further
// down: the second DeleteObject, SelectObject into a live DC and AnimatePalette all get it.
TEST(Handles, NullDeletedForeignAndWrongKindHandlesAreRefused) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  ASSERT_NE(pen, nullptr);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(nullptr));
  HDC foreign = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x1234));
  EXPECT_FALSE(LineTo(foreign, 1, 1));
  EXPECT_FALSE(LineTo(nullptr, 1, 1));
  // A stock pen is a live handle of the wrong kind, so finding the handle is not enough: its kind
  // has to be checked too before LineTo uses it as a DC.
  EXPECT_FALSE(LineTo(reinterpret_cast<HDC>(GetStockObject(BLACK_PEN)), 1, 1));
  Canvas c(Format::Rgb32, 4, 4);
  EXPECT_EQ(SelectObject(c.dc, pen), nullptr);
  EXPECT_EQ(SelectObject(c.dc, nullptr), nullptr);
  EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(GetStockObject(WHITE_BRUSH)), GetStockObject(BLACK_PEN)), nullptr);
  EXPECT_FALSE(DeleteObject(c.dc));  // a DC is not an object for DeleteObject
  HDC gone = CreateCompatibleDC(nullptr);
  DeleteDC(gone);
  EXPECT_FALSE(DeleteDC(gone));
  EXPECT_FALSE(Rectangle(gone, 0, 0, 2, 2));
  EXPECT_EQ(GetPixel(gone, 0, 0), CLR_INVALID);
  EXPECT_FALSE(AnimatePalette(reinterpret_cast<HPALETTE>(pen), 0, 1, nullptr));
  EXPECT_EQ(PtInRegion(reinterpret_cast<HRGN>(c.dc), 0, 0), FALSE);
}

TEST(Handles, SelectObjectReturnsWhatItReplacedAndStockObjectsSurviveDeletion) {
  Canvas c(Format::Rgb32, 4, 4);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(9, 9, 9));
  EXPECT_EQ(SelectObject(c.dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(c.dc, GetStockObject(WHITE_PEN)), pen);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), GetStockObject(WHITE_PEN));
  EXPECT_TRUE(DeleteObject(pen));
  // Deleting a stock object reports success but does nothing; the next check confirms that the
  // white pen still exists.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_PEN)));
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_PEN)), OBJ_PEN);
  EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
  EXPECT_EQ(GetObjectType(GetStockObject(ANSI_VAR_FONT)), OBJ_FONT);
  // Stock numbers have a gap here: NULL_PEN is 8 and the next one, OEM_FIXED_FONT, is 10.
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(-1), nullptr);
}

TEST(Handles, BitmapsBelongToOneDcAtATime) {
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(4, 4, 1, 32, nullptr);
  HGDIOBJ first = SelectObject(a, bm);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(SelectObject(b, bm), nullptr);
  EXPECT_FALSE(DeleteObject(bm));  // still selected
  // Putting the first bitmap back into a frees bm, so b accepts it on the next line.
  SelectObject(a, first);
  EXPECT_NE(SelectObject(b, bm), nullptr);
  DeleteDC(b);  // releases the bitmap
  EXPECT_TRUE(DeleteObject(bm));
  DeleteDC(a);
  BITMAP info{};
  HBITMAP mono = CreateBitmap(17, 3, 1, 1, nullptr);
  EXPECT_EQ(GetObjectA(mono, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 17);
  EXPECT_EQ(info.bmBitsPixel, 1);
  // 17 one-bit pixels take 3 bytes, and rows are padded to an even number of bytes, giving 4.
  EXPECT_EQ(info.bmWidthBytes, 4);
  DeleteObject(mono);
}

TEST(Handles, BadSizesAreRefused) {
  Canvas c(Format::TrueColorDisplay, 4, 4);
  EXPECT_EQ(CreateCompatibleBitmap(c.dc, -1, 5), nullptr);
  // 2^20 times 2^20 is 2^40 pixels; a 32-bit product would wrap to 0 and look like an empty
  // bitmap.
  EXPECT_EQ(CreateCompatibleBitmap(c.dc, 1 << 20, 1 << 20), nullptr);
  EXPECT_EQ(CreateBitmap(4, 4, 1, 3, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(4, 4, 2, 8, nullptr), nullptr);
  EXPECT_EQ(layer::gfx::CreateDisplay(-5, 10, layer::gfx::DisplayKind::TrueColor), nullptr);
  HBITMAP zero = CreateCompatibleBitmap(c.dc, 0, 0);  // a 1 x 1 mono bitmap, as Windows gives
  BITMAP info{};
  GetObjectA(zero, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  DeleteObject(zero);
  POINT one{1, 1};
  EXPECT_FALSE(Polyline(c.dc, &one, 1));
  EXPECT_FALSE(Polygon(c.dc, nullptr, 3));
  EXPECT_FALSE(Polyline(c.dc, nullptr, 4));
  EXPECT_EQ(CreatePolygonRgn(&one, 1, ALTERNATE), nullptr);
  // No colour table follows h, though 4-bit and 8-bit DIBs normally carry one, so both calls have
  // to be refused from the header fields, before a table is read past its end.
  BITMAPINFOHEADER h{sizeof h, 4, 4, 1, 4, BI_RGB, 0, 0, 0, 0, 0};
  const BYTE bits[64] = {};
  EXPECT_EQ(
      StretchDIBits(c.dc, 0, 0, 4, 4, 0, 0, 4, 4, bits, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, SRCCOPY), 0);
  h.biBitCount = 8;
  h.biWidth = -4;
  EXPECT_EQ(
      StretchDIBits(c.dc, 0, 0, 4, 4, 0, 0, 4, 4, bits, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 4, 4, 0, 0, 4, 4, nullptr, nullptr, DIB_RGB_COLORS, SRCCOPY), 0);
}

// INT_MAX - INT_MIN does not fit in an int, so extents and sums here need wider arithmetic or
// clamping. Most drawing results are ignored: what counts is that the calls return.
TEST(Handles, CoordinatesFarOutsideTheSurfaceAreHarmless) {
  for (Format f : AllFormats()) {
    Canvas c(f, 8, 8);
    Tools t(c.dc, WhitePen(3), WhiteBrush());
    MoveToEx(c.dc, INT_MIN, INT_MIN, nullptr);
    LineTo(c.dc, INT_MAX, INT_MAX);
    Ellipse(c.dc, -2000000000, -2000000000, 2000000000, 2000000000);
    Rectangle(c.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    const POINT huge[] = {{INT_MIN, 0}, {INT_MAX, 3}, {0, INT_MAX}};
    Polygon(c.dc, huge, 3);
    Polyline(c.dc, huge, 3);
    PatBlt(c.dc, INT_MAX, INT_MAX, INT_MAX, INT_MAX, WHITENESS);
    PatBlt(c.dc, INT_MIN, INT_MIN, INT_MIN, INT_MIN, WHITENESS);
    BitBlt(c.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX, c.dc, INT_MAX, INT_MAX, SRCCOPY);
    StretchBlt(c.dc, 0, 0, INT_MAX, INT_MIN, c.dc, INT_MIN, 0, INT_MAX, INT_MIN, SRCCOPY);
    SetPixel(c.dc, INT_MAX, -1, RGB(1, 1, 1));
    EXPECT_EQ(GetPixel(c.dc, 8, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(c.dc, -1, 0), CLR_INVALID);
    // The viewport origin is added to later logical coordinates, so even the x of 3 in the LineTo
    // below overflows an int unless it is widened first.
    SetViewportOrgEx(c.dc, INT_MAX, INT_MIN, nullptr);
    LineTo(c.dc, INT_MAX, 0);
    ExcludeClipRect(c.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    // INT_MIN has no positive counterpart in int, so negating the width to get its size would
    // overflow.
    HPEN widest = CreatePen(PS_SOLID, INT_MIN, RGB(255, 255, 255));
    ASSERT_NE(widest, nullptr);
    HGDIOBJ old = SelectObject(c.dc, widest);
    LineTo(c.dc, 3, 3);
    SelectObject(c.dc, old);
    DeleteObject(widest);
    RECT everything{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    EXPECT_TRUE(DrawEdge(c.dc, &everything, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST));
    HRGN far = CreateEllipticRgn(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_NE(far, nullptr);
    // The region already reaches almost to INT_MAX; moving it right by INT_MAX more leaves the
    // coordinate range, which is reported as ERROR.
    EXPECT_EQ(OffsetRgn(far, INT_MAX, 0), ERROR);
    DeleteObject(far);
  }
}

TEST(Handles, CurrentPositionMovesOnAMemoryDcWithoutABitmap) {
  HDC dc = CreateCompatibleDC(nullptr);
  POINT p{-1, -1};
  EXPECT_TRUE(MoveToEx(dc, 3, 4, nullptr));
  EXPECT_TRUE(LineTo(dc, 7, 9));
  EXPECT_TRUE(GetCurrentPositionEx(dc, &p));
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, 9);
  DeleteDC(dc);
}

TEST(Handles, SaveAndRestoreTheDrawingState) {
  Canvas c(Format::Rgb32, 4, 4);
  const int level = SaveDC(c.dc);
  EXPECT_EQ(level, 1);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  SelectObject(c.dc, pen);
  SetROP2(c.dc, R2_XORPEN);
  IntersectClipRect(c.dc, 0, 0, 1, 1);
  EXPECT_EQ(SaveDC(c.dc), 2);
  SetROP2(c.dc, R2_NOT);
  // -1 pops the newest save, level 2, taken while R2_XORPEN was set. The next RestoreDC names
  // level 1 and returns to the state before the pen, mix and clip changes.
  EXPECT_TRUE(RestoreDC(c.dc, -1));
  EXPECT_EQ(GetROP2(c.dc), R2_XORPEN);
  EXPECT_TRUE(RestoreDC(c.dc, level));
  EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_NE(GetPixel(c.dc, 3, 3), CLR_INVALID);  // the clip went with the state
  // Both saves are used up by now, so -1 has nothing to pop; 0 names no level, since levels start
  // at 1.
  EXPECT_FALSE(RestoreDC(c.dc, -1));
  EXPECT_FALSE(RestoreDC(c.dc, 0));
  DeleteObject(pen);
}
