/* The drawing cases: small pictures drawn with GDI calls on an 8-bit surface whose colour
 * table holds the 20 static colours of a 256-colour display at entries 0-9 and 246-255
 * (black elsewhere), cleared to entry 0 (black).
 *
 * Written in the common part of C and C++, so that the reference program (Windows, C) and
 * the layer's tests (C++) draw exactly the same calls. The includer declares the GDI calls
 * first and defines
 *     static HBITMAP CaseBitmap(int width, int height, const unsigned char* pixels);
 * an 8-bit bitmap with the table above, `pixels` giving its indices row by row, top row
 * first, `width` bytes a row. */

#define CASE_BLACK RGB(0, 0, 0)
/* These colours match entries of CaseTable exactly, for instance red at 249, cyan at 254, silver
   at 7 and navy at 4, so drawing with them needs no nearest-colour choice. */
#define CASE_WHITE RGB(255, 255, 255)
#define CASE_RED RGB(255, 0, 0)
#define CASE_GREEN RGB(0, 255, 0)
#define CASE_BLUE RGB(0, 0, 255)
#define CASE_YELLOW RGB(255, 255, 0)
#define CASE_CYAN RGB(0, 255, 255)
#define CASE_MAGENTA RGB(255, 0, 255)
#define CASE_GREY RGB(128, 128, 128)
#define CASE_SILVER RGB(192, 192, 192)
#define CASE_MAROON RGB(128, 0, 0)
#define CASE_NAVY RGB(0, 0, 128)

/* The colour table of every case surface and source bitmap. */
static void CaseTable(RGBQUAD table[256]) {
  /* Entries are written as 0xRRGGBB, the reverse of a COLORREF's byte order, and are split by
     shifts below. Entry 1, 0x800000, has red 128 and so equals CASE_MAROON. */
  static const unsigned long low[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                        0x800080, 0x008080, 0xc0c0c0, 0xc0dcc0, 0xa6caf0};
  static const unsigned long high[10] = {0xfffbf0, 0xa0a0a4, 0x808080, 0xff0000, 0x00ff00,
                                         0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
  int i;
  for (i = 0; i < 256; ++i) {
    /* Indices 0 to 9 come from low and 246 to 255 from high, so 246 takes high[0] and 255 takes
       high[9], white. The 236 entries between them are black. */
    unsigned long c = i < 10 ? low[i] : i >= 246 ? high[i - 246] : 0;
    table[i].rgbRed = (BYTE)(c >> 16);
    table[i].rgbGreen = (BYTE)(c >> 8);
    table[i].rgbBlue = (BYTE)c;
    table[i].rgbReserved = 0;
  }
}

/* Twenty indices of distinct colours, for source pictures. */
static const unsigned char kCaseIndices[20] = {1,   2,   3,   4,   5,   6,   7,   8,   9,   246,
                                               247, 248, 249, 250, 251, 252, 253, 254, 255, 0};

/* Selects a new pen and brush (null: the stock null ones) and deletes the ones they replace. */
static void CaseTools(HDC dc, HPEN pen, HBRUSH brush) {
  /* SelectObject returns the object it replaces. The new tool goes in before the old one is
     deleted, because an object must not be deleted while a DC still has it selected. The tools of
     a case's last call stay selected when the case returns. */
  HGDIOBJ oldPen = SelectObject(dc, pen ? (HGDIOBJ)pen : GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, brush ? (HGDIOBJ)brush : GetStockObject(NULL_BRUSH));
  /* A fresh DC holds the stock black pen and white brush, and an earlier call may have left the
     stock null ones. Those belong to the system, so anything else is taken to be a tool made for
     an earlier call and is deleted. */
  if (oldPen != GetStockObject(BLACK_PEN) && oldPen != GetStockObject(NULL_PEN)) DeleteObject(oldPen);
  if (oldBrush != GetStockObject(WHITE_BRUSH) && oldBrush != GetStockObject(NULL_BRUSH)) {
    DeleteObject(oldBrush);
  }
}

/* Width 0 gives a pen one pixel wide. The handle passes to CaseTools, which deletes it when the
   next pen replaces it. */
static HPEN CasePen(int width, COLORREF colour) { return CreatePen(PS_SOLID, width, colour); }
static HBRUSH CaseBrush(COLORREF colour) { return CreateSolidBrush(colour); }

/* LineTo leaves out the end point: a line from (2, 33) to (3, 33) sets one pixel, and one that
   ends where it starts sets none. */
static void CaseLine(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, 0);
  LineTo(dc, x1, y1);
}

/* Vertical stripes of eight colours, 6 pixels wide, as a background for the mix modes. */
static void CaseStripes(HDC dc, int width, int height) {
  /* Eight stripes of 6 pixels make 48, the width of a case, so each colour appears once there. */
  static const COLORREF colours[8] = {CASE_BLACK, CASE_RED,    CASE_GREEN,  CASE_BLUE,
                                      CASE_WHITE, CASE_YELLOW, CASE_MAROON, CASE_SILVER};
  int i;
  for (i = 0; i * 6 < width; ++i) {
    HBRUSH brush = CaseBrush(colours[i % 8]);
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, i * 6, 0, 6, height, PATCOPY);
    /* The brush has to leave the DC before it can be deleted. Putting the old one back also leaves
       the caller's selection as it was, so CaseTools still finds the tool it expects. */
    SelectObject(dc, old);
    DeleteObject(brush);
  }
}

/* A source bitmap of w x h pixels, every pixel a colour of kCaseIndices by (x + 3 y). */
static HDC CaseSource(HDC like, int w, int h, HBITMAP* bitmap) {
  /* The buffer limits w * h to 4096 pixels, and nothing checks this. The callers ask for 10 x 8
     and 13 x 7. */
  unsigned char pixels[64 * 64];
  int x, y;
  HDC dc = CreateCompatibleDC(like);
  for (y = 0; y < h; ++y) {
    /* The remainder stays within 0 to 18, so the last entry of kCaseIndices, black, is not used
       and every source pixel differs from a cleared surface. At x = 2, y = 1 the sum is 5, which
       gives index 6. Neighbours differ because a step right adds 1 and a step down adds 3. */
    for (x = 0; x < w; ++x) pixels[y * w + x] = kCaseIndices[(x + 3 * y) % 19];
  }
  *bitmap = CaseBitmap(w, h, pixels);
  /* The bitmap stays selected in the returned DC, and the caller owns both. They are released
     together through CaseFreeSource. */
  SelectObject(dc, *bitmap);
  return dc;
}

static void CaseFreeSource(HDC dc, HBITMAP bitmap) {
  /* Deleting the DC first releases the bitmap from it. In the other order the bitmap would still
     be selected when it is deleted. */
  DeleteDC(dc);
  DeleteObject(bitmap);
}

/* An 8-bit DIB header with the case colour table, and its pixels (kCaseIndices by x + 3 y;
 * rows stored bottom-up for a positive height). */
typedef struct {
  /* The header followed directly by the colours is the layout of a BITMAPINFO with a full table,
     which is what lets StretchDibInMode cast a pointer to this type. */
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
} CaseDibInfo;

/* The caller provides pitch times |h| bytes in bits. A negative h describes a top-down bitmap, and
   both signs give the same picture. */
static void CaseDib(CaseDibInfo* info, unsigned char* bits, int w, int h) {
  int x, y;
  /* DIB rows are padded to a multiple of four bytes: a width of 13 gives (13 + 3) & ~3 = 16, and a
     width of 16 stays 16. */
  const int pitch = (w + 3) & ~3;
  const int rows = h < 0 ? -h : h;
  info->header.biSize = sizeof info->header;
  info->header.biWidth = w;
  info->header.biHeight = h;
  info->header.biPlanes = 1;
  info->header.biBitCount = 8;
  info->header.biCompression = BI_RGB;
  /* Zero is allowed here for uncompressed BI_RGB bitmaps, whose size follows from width, height
     and depth. */
  info->header.biSizeImage = 0;
  info->header.biXPelsPerMeter = 0;
  info->header.biYPelsPerMeter = 0;
  info->header.biClrUsed = 256;
  info->header.biClrImportant = 0;
  CaseTable(info->colours);
  for (y = 0; y < rows; ++y) {
    /* y counts picture rows from the top, and row is where that line is stored. With h = 7 the top
       line goes to row 6, with h = -7 to row 0. */
    const int row = h < 0 ? y : rows - 1 - y;
    /* Padding bytes past w are set to 0, so the buffer's contents do not depend on what it held
       before. */
    for (x = 0; x < pitch; ++x) bits[row * pitch + x] = x < w ? kCaseIndices[(x + 3 * y) % 19] : 0;
  }
}

/* ---- Lines ---------------------------------------------------------------------------------- */

/* Every octant, with a true line passing exactly between two pixels. */
static void LinesTies(HDC dc) {
  /* The offsets have a slope of 1/2 or 2, so at every second step the ideal line lies midway
     between two pixels and the choice between them shows. Doubled below, (6, 3) runs from (24, 18)
     to (36, 24). */
  static const int ends[8][2] = {{6, 3}, {6, -3}, {-6, 3}, {-6, -3}, {3, 6}, {-3, 6}, {3, -6}, {-3, -6}};
  int i;
  CaseTools(dc, CasePen(0, CASE_WHITE), 0);
  for (i = 0; i < 8; ++i) CaseLine(dc, 24, 18, 24 + 2 * ends[i][0], 18 + 2 * ends[i][1]);
  /* These two repeat the offsets (-6, -3) and (6, 3) undoubled and from other starting points,
     which shows whether the choice depends on position. */
  CaseLine(dc, 8, 24, 2, 21);
  CaseLine(dc, 40, 21, 46, 24);
}

/* Sixteen directions of a 16-pixel fan, and the axes. */
static void LinesFan(HDC dc) {
  /* The ends lie roughly on a circle of radius 16 around (24, 18), so the fan covers x from 8 to
     40 and y from 2 to 34 and needs no clipping. */
  static const int ends[16][2] = {{16, 0},  {15, 6},   {11, 11},   {6, 15},   {0, 16},  {-6, 15}, {-11, 11}, {-15, 6},
                                  {-16, 0}, {-15, -6}, {-11, -11}, {-6, -15}, {0, -16}, {6, -15}, {11, -11}, {15, -6}};
  int i;
  CaseTools(dc, CasePen(1, CASE_YELLOW), 0);
  for (i = 0; i < 16; ++i) CaseLine(dc, 24, 18, 24 + ends[i][0], 18 + ends[i][1]);
}

/* Lines leaving the surface, a one-pixel line, a zero-length line, lines of slope 1/5. */
static void LinesEdges(HDC dc) {
  CaseTools(dc, CasePen(0, CASE_WHITE), 0);
  /* Both ends of this line and of the next two lie outside the surface, so the visible part begins
     part way along and must still follow the pixels of the whole line. */
  CaseLine(dc, -10, -5, 60, 40);
  CaseLine(dc, 50, 3, -7, 30);
  CaseLine(dc, 5, -20, 20, 60);
  CaseLine(dc, 2, 33, 3, 33);
  CaseLine(dc, 44, 2, 44, 2);
  /* This line and the next have the same slope of 1/5 but run in opposite directions, so a
     rounding rule that depends on direction shows as a difference between them. */
  CaseLine(dc, 30, 30, 40, 32);
  CaseLine(dc, 40, 34, 30, 32);
}

static void Polylines(HDC dc) {
  /* The point (26, 30) is repeated to give a segment of zero length in the middle of the figure.
     The star below repeats its first point because Polyline does not close a figure itself. */
  static const POINT zigzag[7] = {{2, 30}, {8, 4}, {14, 30}, {20, 4}, {26, 30}, {26, 30}, {30, 10}};
  static const POINT star[6] = {{38, 4}, {44, 22}, {31, 11}, {46, 11}, {33, 22}, {38, 4}};
  CaseTools(dc, CasePen(1, CASE_CYAN), 0);
  Polyline(dc, zigzag, 7);
  CaseTools(dc, CasePen(0, CASE_WHITE), 0);
  Polyline(dc, star, 6);
}

/* ---- Wide pens -------------------------------------------------------------------------------- */

static void WideStraight(HDC dc) {
  int w;
  for (w = 2; w <= 6; ++w) {
    CaseTools(dc, CasePen(w, CASE_WHITE), 0);
    CaseLine(dc, 4, 3 + 7 * (w - 2), 18, 3 + 7 * (w - 2));
    CaseLine(dc, 22 + 5 * (w - 2), 4, 22 + 5 * (w - 2), 30);
  }
}

static void WideSlanted(HDC dc) {
  int w;
  for (w = 2; w <= 5; ++w) {
    CaseTools(dc, CasePen(w, CASE_WHITE), 0);
    /* For each width there are three directions: a diagonal of 8 by 8, a steep line of 4 by 12,
       and one of 9 by 13 that is neither. */
    CaseLine(dc, 3 + 6 * (w - 2), 4, 11 + 6 * (w - 2), 12);
    CaseLine(dc, 26 + 5 * (w - 2), 4, 30 + 5 * (w - 2), 16);
    CaseLine(dc, 3 + 11 * (w - 2), 20, 12 + 11 * (w - 2), 33);
  }
}

static void WideJoins(HDC dc) {
  static const POINT vee[3] = {{4, 6}, {12, 28}, {20, 6}};
  /* The box returns to its first point, but to Polyline that corner is two line ends meeting
     rather than a join like the other three. */
  static const POINT box[5] = {{26, 6}, {42, 6}, {42, 28}, {26, 28}, {26, 6}};
  CaseTools(dc, CasePen(5, CASE_WHITE), 0);
  Polyline(dc, vee, 3);
  CaseTools(dc, CasePen(4, CASE_RED), 0);
  Polyline(dc, box, 5);
}

/* ---- Rectangles and ellipses ------------------------------------------------------------------ */

/* Rectangles and ellipses of sizes 1..8 on the first rows, larger odd and even ones below. */
static void ShapeSizes(HDC dc, BOOL (*shape)(HDC, int, int, int, int)) {
  /* Each shape advances x by its size plus a gap of 2, giving 1, 4, 8, 13, 19, 26, 34 and 43. The
     8-pixel one therefore runs to 51 and is cut by the right edge of a 48-pixel surface. */
  int s, x = 1;
  for (s = 1; s <= 8; ++s) {
    shape(dc, x, 1, x + s, 1 + s);
    x += s + 2;
  }
  /* The right and bottom coordinates are exclusive, so this box is 15 x 9 and the next 16 x 10, an
     odd and an even pair. */
  shape(dc, 1, 12, 16, 21);
  shape(dc, 18, 12, 34, 22);
  shape(dc, 1, 23, 12, 35);
  shape(dc, 36, 12, 47, 35);
  shape(dc, 22, 34, 14, 24); /* given right to left, bottom to top */
}

static void RectanglePen(HDC dc) {
  CaseTools(dc, CasePen(0, CASE_WHITE), CaseBrush(CASE_RED));
  ShapeSizes(dc, Rectangle);
}

/* With the null pen GDI draws a rectangle one pixel smaller in width and height, so the same boxes
   give other sizes than in RectanglePen and the 1 x 1 box gives nothing. */
static void RectangleNoPen(HDC dc) {
  CaseTools(dc, 0, CaseBrush(CASE_RED));
  ShapeSizes(dc, Rectangle);
}

static void RectangleFrame(HDC dc) {
  CaseTools(dc, CasePen(1, CASE_WHITE), 0);
  ShapeSizes(dc, Rectangle);
}

static void RectangleWidePen(HDC dc) {
  CaseTools(dc, CasePen(3, CASE_WHITE), CaseBrush(CASE_RED));
  Rectangle(dc, 3, 3, 20, 14);
  /* A 3 x 3 box is no larger than the pen, so its outline covers the whole interior. */
  Rectangle(dc, 25, 3, 28, 6);
  CaseTools(dc, CasePen(4, CASE_YELLOW), CaseBrush(CASE_BLUE));
  Rectangle(dc, 3, 18, 20, 32);
  Rectangle(dc, 25, 18, 30, 23);
  /* An ordinary wide pen is centred on the outline and reaches outside the box. PS_INSIDEFRAME
     keeps the full 3 pixels within it. */
  CaseTools(dc, CreatePen(PS_INSIDEFRAME, 3, CASE_WHITE), CaseBrush(CASE_GREEN));
  Rectangle(dc, 33, 4, 45, 31);
}

static void EllipsePen(HDC dc) {
  CaseTools(dc, CasePen(0, CASE_WHITE), CaseBrush(CASE_RED));
  ShapeSizes(dc, Ellipse);
}

static void EllipseNoPen(HDC dc) {
  CaseTools(dc, 0, CaseBrush(CASE_RED));
  ShapeSizes(dc, Ellipse);
}

static void EllipseFrame(HDC dc) {
  CaseTools(dc, CasePen(1, CASE_WHITE), 0);
  ShapeSizes(dc, Ellipse);
}

/* Every size from 1 x 1 to 7 x 7, and from 8 x 8 to 11 x 10. */
static void EllipseGrid(HDC dc, int first, int last, int lastHeight) {
  /* Columns grow in width and rows in height, each followed by a gap of one pixel. For sizes 1 to
     7 the last ellipse starts at (28, 28) and ends before 35, which just fits the 36 rows. */
  int w, h, x = 1, y;
  for (w = first; w <= last; ++w) {
    y = 1;
    for (h = first; h <= lastHeight; ++h) {
      Ellipse(dc, x, y, x + w, y + h);
      y += h + 1;
    }
    x += w + 1;
  }
}

static void EllipseGridSmall(HDC dc) {
  CaseTools(dc, CasePen(0, CASE_WHITE), CaseBrush(CASE_RED));
  EllipseGrid(dc, 1, 7, 7);
}

static void EllipseGridLarge(HDC dc) {
  CaseTools(dc, CasePen(0, CASE_WHITE), CaseBrush(CASE_RED));
  EllipseGrid(dc, 8, 11, 10);
}

static void EllipseGridNoPen(HDC dc) {
  CaseTools(dc, 0, CaseBrush(CASE_RED));
  EllipseGrid(dc, 1, 7, 7);
}

/* Rectangles and ellipses one or two pixels thin, with a pen and without. */
static void ThinShapes(HDC dc) {
  int row;
  for (row = 0; row < 2; ++row) {
    /* The second row starts at y = 19, and its tallest shapes end before 35, still inside the
       surface. */
    const int y = 1 + row * 18;
    if (row == 0) {
      CaseTools(dc, CasePen(0, CASE_WHITE), CaseBrush(CASE_RED));
    } else {
      CaseTools(dc, 0, CaseBrush(CASE_RED));
    }
    Rectangle(dc, 1, y, 2, y + 7);
    Rectangle(dc, 4, y, 6, y + 7);
    Rectangle(dc, 8, y, 15, y + 1);
    Rectangle(dc, 8, y + 3, 15, y + 5);
    Rectangle(dc, 8, y + 7, 11, y + 10);
    Ellipse(dc, 17, y, 18, y + 7);
    Ellipse(dc, 20, y, 22, y + 7);
    Ellipse(dc, 24, y, 31, y + 1);
    Ellipse(dc, 24, y + 3, 31, y + 5);
    Ellipse(dc, 33, y, 34, y + 16);
    Ellipse(dc, 36, y, 38, y + 16);
    Ellipse(dc, 40, y, 43, y + 16);
  }
}

static void EllipseWidePen(HDC dc) {
  CaseTools(dc, CasePen(3, CASE_WHITE), CaseBrush(CASE_RED));
  Ellipse(dc, 3, 3, 20, 14);
  Ellipse(dc, 24, 3, 30, 9);
  CaseTools(dc, CasePen(4, CASE_YELLOW), CaseBrush(CASE_BLUE));
  Ellipse(dc, 3, 18, 20, 32);
  Ellipse(dc, 24, 18, 30, 24);
  /* The null brush leaves the inside black, so the inner edge of the 6-pixel ring can be seen as
     well as the outer one. */
  CaseTools(dc, CasePen(6, CASE_WHITE), 0);
  Ellipse(dc, 33, 4, 46, 31);
}

/* ---- Polygons and curves ---------------------------------------------------------------------- */

static void PolygonShapes(HDC dc) {
  /* The star crosses itself, so its centre is enclosed twice: ALTERNATE leaves it unfilled and
     WINDING fills it. */
  static const POINT star[5] = {{12, 2}, {20, 30}, {2, 12}, {22, 12}, {4, 30}};
  /* The area around (35, 14) is enclosed twice in the same direction, so the two fill modes differ
     there too. The repeated closing points add edges of zero length. */
  static const POINT loops[10] = {{26, 4}, {44, 4},  {44, 20}, {30, 20}, {30, 8},
                                  {40, 8}, {40, 30}, {26, 30}, {26, 4},  {26, 4}};
  /* The triangle is at most 2 pixels high and is drawn without a pen, so what appears comes from
     the fill rule alone. */
  static const POINT sliver[3] = {{2, 33}, {40, 34}, {2, 35}};
  CaseTools(dc, CasePen(0, CASE_WHITE), CaseBrush(CASE_RED));
  Polygon(dc, star, 5);
  Polygon(dc, loops, 10);
  CaseTools(dc, 0, CaseBrush(CASE_YELLOW));
  Polygon(dc, sliver, 3);
}

static void PolygonAlternate(HDC dc) {
  SetPolyFillMode(dc, ALTERNATE);
  PolygonShapes(dc);
}

static void PolygonWinding(HDC dc) {
  SetPolyFillMode(dc, WINDING);
  PolygonShapes(dc);
}

static void Beziers(HDC dc) {
  /* The two control points lie above and below the surface, though the curve's ends are on it. */
  static const POINT one[4] = {{2, 30}, {10, -10}, {30, 50}, {44, 4}};
  /* Seven points make two joined curves, since each curve after the first adds three points. The
     second starts at (24, 24). */
  static const POINT two[7] = {{4, 4}, {30, 4}, {4, 20}, {24, 24}, {40, 28}, {46, 10}, {30, 16}};
  CaseTools(dc, CasePen(0, CASE_WHITE), 0);
  PolyBezier(dc, one, 4);
  CaseTools(dc, CasePen(0, CASE_CYAN), 0);
  PolyBezier(dc, two, 7);
}

/* ---- Mix modes -------------------------------------------------------------------------------- */

/* A line, a framed rectangle and an overlapping framed octagon in the mode, over stripes. */
static void Rop2Over(HDC dc, int mode) {
  static const POINT octagon[8] = {{24, 10}, {36, 10}, {45, 16}, {45, 26}, {36, 33}, {24, 33}, {16, 26}, {16, 16}};
  CaseStripes(dc, 48, 36);
  /* The mode applies to pen and brush alike and, on an 8-bit surface, combines table indices
     rather than colours. Cyan (254) drawn with R2_XORPEN over the red stripe (249) gives 7,
     silver. PatBlt has its own raster operation, so the stripes do not depend on this mode. */
  SetROP2(dc, mode);
  CaseTools(dc, CasePen(0, CASE_CYAN), CaseBrush(CASE_MAGENTA));
  Rectangle(dc, 3, 3, 30, 22);
  CaseTools(dc, CasePen(0, CASE_GREEN), CaseBrush(CASE_BLUE));
  Polygon(dc, octagon, 8);
  CaseLine(dc, 0, 34, 47, 0);
}

/* A DrawCase passes nothing but the DC, so each mode needs a function of its own. Together these
   sixteen cover all of GDI's binary raster modes. */
static void Rop2Black(HDC dc) { Rop2Over(dc, R2_BLACK); }
static void Rop2NotMergePen(HDC dc) { Rop2Over(dc, R2_NOTMERGEPEN); }
static void Rop2MaskNotPen(HDC dc) { Rop2Over(dc, R2_MASKNOTPEN); }
static void Rop2NotCopyPen(HDC dc) { Rop2Over(dc, R2_NOTCOPYPEN); }
static void Rop2MaskPenNot(HDC dc) { Rop2Over(dc, R2_MASKPENNOT); }
static void Rop2Not(HDC dc) { Rop2Over(dc, R2_NOT); }
static void Rop2XorPen(HDC dc) { Rop2Over(dc, R2_XORPEN); }
static void Rop2NotMaskPen(HDC dc) { Rop2Over(dc, R2_NOTMASKPEN); }
static void Rop2MaskPen(HDC dc) { Rop2Over(dc, R2_MASKPEN); }
static void Rop2NotXorPen(HDC dc) { Rop2Over(dc, R2_NOTXORPEN); }
static void Rop2Nop(HDC dc) { Rop2Over(dc, R2_NOP); }
static void Rop2MergeNotPen(HDC dc) { Rop2Over(dc, R2_MERGENOTPEN); }
static void Rop2CopyPen(HDC dc) { Rop2Over(dc, R2_COPYPEN); }
static void Rop2MergePenNot(HDC dc) { Rop2Over(dc, R2_MERGEPENNOT); }
static void Rop2MergePen(HDC dc) { Rop2Over(dc, R2_MERGEPEN); }
static void Rop2White(HDC dc) { Rop2Over(dc, R2_WHITE); }

/* Wide-pen shapes in a mode that changes a pixel differently when drawn twice. */
static void WideInMode(HDC dc, int mode, BOOL (*shape)(HDC, int, int, int, int)) {
  CaseStripes(dc, 48, 36);
  SetROP2(dc, mode);
  /* Inverting or XORing twice restores a pixel, so any place where the wide outline overlaps
     itself or the fill shows the background again. The second shape has no fill, which separates
     the two causes. */
  CaseTools(dc, CasePen(5, CASE_CYAN), CaseBrush(CASE_MAGENTA));
  shape(dc, 4, 4, 22, 20);
  CaseTools(dc, CasePen(3, CASE_CYAN), 0);
  shape(dc, 26, 4, 44, 20);
  CaseTools(dc, CasePen(2, CASE_WHITE), CaseBrush(CASE_BLUE));
  shape(dc, 4, 24, 22, 33);
  CaseTools(dc, CasePen(4, CASE_WHITE), CaseBrush(CASE_BLUE));
  shape(dc, 26, 24, 44, 33);
}

static void WideNot(HDC dc) { WideInMode(dc, R2_NOT, Rectangle); }
static void WideXor(HDC dc) { WideInMode(dc, R2_XORPEN, Rectangle); }
static void WideEllipseNot(HDC dc) { WideInMode(dc, R2_NOT, Ellipse); }
static void WideEllipseXor(HDC dc) { WideInMode(dc, R2_XORPEN, Ellipse); }

/* ---- Block transfers -------------------------------------------------------------------------- */

static void PatBlts(HDC dc) {
  CaseStripes(dc, 48, 36);
  CaseTools(dc, 0, CaseBrush(CASE_RED));
  PatBlt(dc, 2, 2, 10, 8, PATCOPY);
  /* This overlaps the red block in x 8 to 11, y 6 to 9, where red XOR red leaves index 0, black. */
  PatBlt(dc, 8, 6, 12, 10, PATINVERT);
  PatBlt(dc, 24, 2, 10, 10, DSTINVERT);
  PatBlt(dc, 40, 4, 6, 6, WHITENESS);
  /* The black block covers a corner of the white one and continues past the right edge, so both
     order and clipping matter. */
  PatBlt(dc, 44, 8, 6, 6, BLACKNESS);
  PatBlt(dc, 20, 30, -8, -6, PATCOPY); /* negative extents reach left and up */
  PatBlt(dc, 30, 20, 10, -6, PATINVERT);
  /* Only 4 columns and 6 rows of this block lie on the surface. The rest falls off the left and
     bottom edges. */
  PatBlt(dc, -4, 30, 8, 10, DSTINVERT);
}

static void BitBlts(HDC dc) {
  /* MERGECOPY is the one operation here that uses the brush, which is why a yellow one is selected
     below. */
  static const DWORD rops[8] = {SRCCOPY, SRCINVERT, SRCAND, SRCPAINT, NOTSRCCOPY, SRCERASE, MERGECOPY, MERGEPAINT};
  HBITMAP bitmap;
  HDC source = CaseSource(dc, 10, 8, &bitmap);
  int i;
  CaseStripes(dc, 48, 36);
  CaseTools(dc, 0, CaseBrush(CASE_YELLOW));
  /* The tiles stand in two rows of four, 12 pixels apart. Tile 5, SRCERASE, lands at (13, 14). */
  for (i = 0; i < 8; ++i) BitBlt(dc, 1 + (i % 4) * 12, 2 + (i / 4) * 12, 10, 8, source, 0, 0, rops[i]);
  /* Three columns fall off the left edge, so the first visible one must come from source column 4,
     not 1. */
  BitBlt(dc, -3, 28, 8, 6, source, 1, 1, SRCCOPY);
  BitBlt(dc, 44, 30, 8, 8, source, 0, 0, SRCCOPY);
  BitBlt(dc, 20, 27, 8, 8, source, 4, 3, SRCCOPY); /* part of the source lies outside it */
  CaseFreeSource(source, bitmap);
}

/* Shrinking and enlarging by whole and other ratios, and mirrored by negative extents. */
static void StretchInMode(HDC dc, int mode) {
  HBITMAP bitmap;
  HDC source = CaseSource(dc, 13, 7, &bitmap);
  SetStretchBltMode(dc, mode);
  StretchBlt(dc, 1, 1, 5, 1, source, 0, 0, 13, 1, SRCCOPY);
  StretchBlt(dc, 1, 3, 5, 3, source, 0, 0, 13, 7, SRCCOPY);
  StretchBlt(dc, 8, 1, 9, 6, source, 0, 0, 6, 4, SRCCOPY);
  StretchBlt(dc, 19, 1, 27, 9, source, 0, 0, 13, 7, SRCCOPY);
  StretchBlt(dc, 1, 12, 13, 7, source, 0, 0, 13, 7, SRCCOPY);
  /* The negative width mirrors the picture from left to right, extending leftwards from x = 28. */
  StretchBlt(dc, 28, 12, -13, 7, source, 0, 0, 13, 7, SRCCOPY);
  /* Negative source extents with positive target ones flip both axes, and 12 x 6 is also shrunk to
     8 x 5. */
  StretchBlt(dc, 30, 12, 8, 5, source, 12, 6, -12, -6, SRCCOPY);
  StretchBlt(dc, 40, 12, 7, 3, source, 0, 0, 12, 7, SRCCOPY);
  StretchBlt(dc, 1, 21, 20, 14, source, 2, 1, 4, 3, SRCCOPY);
  /* The width shrinks from 13 to 6 while the height doubles from 7 to 14, so the two axes need
     different treatment in one call. */
  StretchBlt(dc, 23, 21, 6, 14, source, 0, 0, 13, 7, SRCCOPY);
  StretchBlt(dc, 31, 34, 15, -13, source, 0, 0, 7, 5, SRCCOPY);
  CaseFreeSource(source, bitmap);
}

static void StretchBlackOnWhite(HDC dc) { StretchInMode(dc, BLACKONWHITE); }
static void StretchWhiteOnBlack(HDC dc) { StretchInMode(dc, WHITEONBLACK); }
static void StretchColorOnColor(HDC dc) { StretchInMode(dc, COLORONCOLOR); }
static void StretchHalftone(HDC dc) { StretchInMode(dc, HALFTONE); }

static void StretchDibInMode(HDC dc, int mode) {
  /* The buffers are static but filled again on every call, so no state passes between cases. A
     13-pixel row takes 16 bytes, and 7 rows need 112 of the 128. */
  static CaseDibInfo info;
  static unsigned char bits[16 * 8];
  static CaseDibInfo infoDown;
  static unsigned char bitsDown[16 * 8];
  CaseDib(&info, bits, 13, 7);
  CaseDib(&infoDown, bitsDown, 13, -7);
  SetStretchBltMode(dc, mode);
  StretchDIBits(dc, 1, 1, 5, 3, 0, 0, 13, 7, bits, (const BITMAPINFO*)&info, DIB_RGB_COLORS, SRCCOPY);
  /* A bottom-up DIB has its source origin at the lower left, so this takes the bottom four rows of
     the picture, whereas the matching StretchBlt call takes the top four. */
  StretchDIBits(dc, 8, 1, 9, 6, 0, 0, 6, 4, bits, (const BITMAPINFO*)&info, DIB_RGB_COLORS, SRCCOPY);
  StretchDIBits(dc, 19, 1, 27, 9, 0, 0, 13, 7, bits, (const BITMAPINFO*)&info, DIB_RGB_COLORS, SRCCOPY);
  StretchDIBits(dc, 1, 12, 13, 7, 0, 0, 13, 7, bitsDown, (const BITMAPINFO*)&infoDown, DIB_RGB_COLORS, SRCCOPY);
  StretchDIBits(dc, 28, 12, -13, 7, 0, 0, 13, 7, bits, (const BITMAPINFO*)&info, DIB_RGB_COLORS, SRCCOPY);
  StretchDIBits(dc, 40, 12, 7, 3, 0, 0, 12, 7, bits, (const BITMAPINFO*)&info, DIB_RGB_COLORS, SRCCOPY);
  StretchDIBits(dc, 1, 21, 20, 14, 2, 1, 4, 3, bits, (const BITMAPINFO*)&info, DIB_RGB_COLORS, SRCCOPY);
  StretchDIBits(dc, 23, 21, 6, 14, 0, 0, 13, 7, bitsDown, (const BITMAPINFO*)&infoDown, DIB_RGB_COLORS, SRCCOPY);
  StretchDIBits(dc, 31, 34, 15, -13, 0, 0, 7, 5, bits, (const BITMAPINFO*)&info, DIB_RGB_COLORS, SRCCOPY);
}

static void StretchDibBlackOnWhite(HDC dc) { StretchDibInMode(dc, BLACKONWHITE); }
static void StretchDibWhiteOnBlack(HDC dc) { StretchDibInMode(dc, WHITEONBLACK); }
static void StretchDibColorOnColor(HDC dc) { StretchDibInMode(dc, COLORONCOLOR); }
static void StretchDibHalftone(HDC dc) { StretchDibInMode(dc, HALFTONE); }

/* ---- Clip regions ----------------------------------------------------------------------------- */

/* Fills everything through the clip region, then frames a shape through it. */
static void ThroughClip(HDC dc, HRGN region) {
  /* The DC keeps a copy of the region, so the handle can be deleted at once. This function takes
     over the handle, and callers must not delete it again. */
  SelectClipRgn(dc, region);
  DeleteObject(region);
  CaseTools(dc, 0, CaseBrush(CASE_RED));
  PatBlt(dc, 0, 0, 48, 36, PATCOPY);
  CaseTools(dc, CasePen(0, CASE_WHITE), 0);
  Ellipse(dc, 0, 0, 48, 36);
  CaseLine(dc, 0, 0, 48, 36);
}

static void ClipRect(HDC dc) { ThroughClip(dc, CreateRectRgn(5, 5, 40, 30)); }
static void ClipEllipse(HDC dc) { ThroughClip(dc, CreateEllipticRgn(5, 5, 40, 30)); }

static void ClipSmallEllipses(HDC dc) {
  /* CombineRgn needs an existing region as its target and may use it as a source too, so an empty
     one is made first and each ellipse is added to it. */
  HRGN all = CreateRectRgn(0, 0, 0, 0);
  int s, x = 1;
  for (s = 1; s <= 8; ++s) {
    HRGN one = CreateEllipticRgn(x, 2, x + s, 2 + s);
    CombineRgn(all, all, one, RGN_OR);
    DeleteObject(one);
    x += s + 2;
  }
  {
    HRGN odd = CreateEllipticRgn(2, 14, 19, 33);
    HRGN even = CreateEllipticRgn(22, 14, 46, 32);
    CombineRgn(all, all, odd, RGN_OR);
    CombineRgn(all, all, even, RGN_OR);
    DeleteObject(odd);
    DeleteObject(even);
  }
  SelectClipRgn(dc, all);
  DeleteObject(all);
  /* Filling the whole surface with white makes the picture a direct image of the region's pixels. */
  PatBlt(dc, 0, 0, 48, 36, WHITENESS);
}

static void ClipPolygon(HDC dc, int mode) {
  /* The mode is fixed when the region is created, so the DC's own polygon fill mode plays no part
     here. */
  static const POINT star[5] = {{24, 1}, {38, 34}, {2, 12}, {46, 12}, {10, 34}};
  ThroughClip(dc, CreatePolygonRgn(star, 5, mode));
}

static void ClipPolygonAlternate(HDC dc) { ClipPolygon(dc, ALTERNATE); }
static void ClipPolygonWinding(HDC dc) { ClipPolygon(dc, WINDING); }

static void ClipCombined(HDC dc) {
  HRGN a = CreateEllipticRgn(2, 2, 30, 30);
  HRGN b = CreateRectRgn(18, 8, 46, 34);
  /* The empty rectangle merely provides a valid handle, since CombineRgn replaces its contents. */
  HRGN c = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(c, a, b, RGN_XOR);
  OffsetRgn(c, 1, 1);
  /* ThroughClip deletes c, so only a and b remain to be deleted here. */
  ThroughClip(dc, c);
  DeleteObject(a);
  DeleteObject(b);
}

/* ---- The list ---------------------------------------------------------------------------------- */

typedef struct {
  const char* name;
  void (*draw)(HDC dc);
} DrawCase;

/* The drawing functions use 48 and 36 as literal numbers, so changing these two macros alone does
   not resize the pictures. */
#define CASE_WIDTH 48
#define CASE_HEIGHT 36

static const DrawCase kCases[] = {
    {"lines_ties", LinesTies},
    {"lines_fan", LinesFan},
    {"lines_edges", LinesEdges},
    {"polylines", Polylines},
    {"wide_straight", WideStraight},
    {"wide_slanted", WideSlanted},
    {"wide_joins", WideJoins},
    {"rectangle_pen", RectanglePen},
    {"rectangle_no_pen", RectangleNoPen},
    {"rectangle_frame", RectangleFrame},
    {"rectangle_wide_pen", RectangleWidePen},
    {"ellipse_pen", EllipsePen},
    {"ellipse_no_pen", EllipseNoPen},
    {"ellipse_frame", EllipseFrame},
    {"ellipse_wide_pen", EllipseWidePen},
    {"ellipse_grid_small", EllipseGridSmall},
    {"ellipse_grid_large", EllipseGridLarge},
    {"ellipse_grid_no_pen", EllipseGridNoPen},
    {"thin_shapes", ThinShapes},
    {"polygon_alternate", PolygonAlternate},
    {"polygon_winding", PolygonWinding},
    {"beziers", Beziers},
    {"rop2_black", Rop2Black},
    {"rop2_notmergepen", Rop2NotMergePen},
    {"rop2_masknotpen", Rop2MaskNotPen},
    {"rop2_notcopypen", Rop2NotCopyPen},
    {"rop2_maskpennot", Rop2MaskPenNot},
    {"rop2_not", Rop2Not},
    {"rop2_xorpen", Rop2XorPen},
    {"rop2_notmaskpen", Rop2NotMaskPen},
    {"rop2_maskpen", Rop2MaskPen},
    {"rop2_notxorpen", Rop2NotXorPen},
    {"rop2_nop", Rop2Nop},
    {"rop2_mergenotpen", Rop2MergeNotPen},
    {"rop2_copypen", Rop2CopyPen},
    {"rop2_mergepennot", Rop2MergePenNot},
    {"rop2_mergepen", Rop2MergePen},
    {"rop2_white", Rop2White},
    {"wide_not", WideNot},
    {"wide_xor", WideXor},
    {"wide_ellipse_not", WideEllipseNot},
    {"wide_ellipse_xor", WideEllipseXor},
    {"patblt", PatBlts},
    {"bitblt", BitBlts},
    {"stretchblt_blackonwhite", StretchBlackOnWhite},
    {"stretchblt_whiteonblack", StretchWhiteOnBlack},
    {"stretchblt_coloroncolor", StretchColorOnColor},
    {"stretchblt_halftone", StretchHalftone},
    {"stretchdib_blackonwhite", StretchDibBlackOnWhite},
    {"stretchdib_whiteonblack", StretchDibWhiteOnBlack},
    {"stretchdib_coloroncolor", StretchDibColorOnColor},
    {"stretchdib_halftone", StretchDibHalftone},
    {"clip_rect", ClipRect},
    {"clip_ellipse", ClipEllipse},
    {"clip_small_ellipses", ClipSmallEllipses},
    {"clip_polygon_alternate", ClipPolygonAlternate},
    {"clip_polygon_winding", ClipPolygonWinding},
    {"clip_combined", ClipCombined},
};

/* The count follows the table, so a new entry is included without further change. The cast to int
   lets it be compared with a signed loop index without mixing signedness. */
#define CASE_COUNT ((int)(sizeof kCases / sizeof kCases[0]))
