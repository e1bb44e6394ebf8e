// Drawing biots: each from a colour bitmap (its segments on black) and a monochrome mask (its
// segments in black on white). Moving erases the old picture by AND-ing the mask and draws the
// new one by OR-ing the colour bitmap, straight on the screen or, flicker-free, through a
// small off-screen buffer around the biot.

#include <algorithm>

#include "environment.h"

namespace {

// The box edges are inclusive, so a box from 10 to 14 is 5 pixels wide. The bitmaps are created at
// this size, while Blit works with the plain difference and adds the 1 back.
int Width(const Biot& b) { return b.BoxRight - b.BoxLeft + 1; }
int Height(const Biot& b) { return b.BoxBottom - b.BoxTop + 1; }

// Subtracting MinX and MinY turns segment coordinates into bitmap coordinates. Both bitmaps draw
// through here, so picture and mask share the same end points.
void Line(HDC dc, const Biot& b, int j) {
  MoveToEx(dc, b.SegStart[j].x - b.MinX, b.SegStart[j].y - b.MinY, nullptr);
  LineTo(dc, b.SegEnd[j].x - b.MinX, b.SegEnd[j].y - b.MinY);
}

// Own colours: bright at full length, dark while damaged.
int PenOf(const Biot& b, int j) { return (b.SegColour[j] % kColours) + (b.CurLen[j] == b.FullLen[j] ? 0 : 5); }

// Keeps the count between 0 and kSegmentSlots, so a bad value cannot send the drawing loops past
// the segment slots.
int Segments(const Biot& b) { return std::clamp(b.Segments, 0, kSegmentSlots); }

// Blits the mask (AND) and/or the colour bitmap (OR) onto the screen, directly or through
// the off-screen buffer covering the old place plus a 4-pixel margin.
void Blit(Biot& b, bool erase, bool draw) {
  Environment* env = b.environment;
  HDC screen = env->ScreenDC;
  HDC memory = env->MemoryDC;
  if (!screen || !memory) return;
  erase = erase && b.MaskBitmap;  // nothing was drawn yet
  draw = draw && b.ColourBitmap;
  const int w = b.BoxRight - b.BoxLeft, h = b.BoxBottom - b.BoxTop;
  if (env->FlickerFreeNow) {
    // The box is w + 1 wide and sits at offset 4, so with w = 10 it fills columns 4 to 14 of an
    // 18-wide buffer. That leaves room for a move of 4 pixels left or up and 3 right or down.
    HDC buffer = GetOffscreen(env, w + 8, h + 8);
    if (!buffer) return;
    // Starting from the present screen contents keeps whatever else is drawn near the biot.
    BitBlt(buffer, 0, 0, w + 8, h + 8, screen, b.DrawnLeft - 4, b.DrawnTop - 4, SRCCOPY);
    if (erase) {
      SelectObject(memory, b.MaskBitmap);
      // White mask pixels leave the buffer as it is and black ones clear it. This has to come
      // before the OR, or it would cut holes in the new picture where it overlaps the old.
      BitBlt(buffer, 4, 4, w + 4, h + 4, memory, 0, 0, SRCAND);
    }
    if (draw) {
      SelectObject(memory, b.ColourBitmap);
      // The buffer's origin lies 4 pixels before the old place, so a biot that moved 2 to the
      // right is drawn at x = 6.
      BitBlt(buffer, b.BoxLeft - b.DrawnLeft + 4, b.BoxTop - b.DrawnTop + 4, w + 4, h + 4, memory, 0, 0, SRCPAINT);
    }
    // One copy shows erasing and drawing together, so no half-finished state appears.
    BitBlt(screen, b.DrawnLeft - 4, b.DrawnTop - 4, w + 8, h + 8, buffer, 0, 0, SRCCOPY);
  } else {
    if (erase) {
      SelectObject(memory, b.MaskBitmap);
      BitBlt(screen, b.DrawnLeft, b.DrawnTop, w + 1, h + 1, memory, 0, 0, SRCAND);
    }
    if (draw) {
      SelectObject(memory, b.ColourBitmap);
      BitBlt(screen, b.BoxLeft, b.BoxTop, w + 1, h + 1, memory, 0, 0, SRCPAINT);
    }
  }
  // A bitmap can be selected into only one DC at a time and cannot be deleted while selected, so
  // both are released here.
  SelectObject(memory, env->MemoryInitialBitmap);
}

}  // namespace

// A negative pen means the segments' own colours, any other value draws the whole biot in that one
// pen. The bitmap is created once at the current box size, so a changed size needs DeleteBitmaps
// first.
void PaintColourBitmap(Biot& b, int pen) {
  Environment* env = b.environment;
  if (!b.ColourBitmap) b.ColourBitmap = CreateCompatibleBitmap(env->ScreenDC, Width(b), Height(b));
  b.LastPen = pen;
  if (!b.ColourBitmap || !env->MemoryDC) return;
  HDC dc = env->MemoryDC;
  HGDIOBJ previous = SelectObject(dc, b.ColourBitmap);
  RECT all{0, 0, Width(b), Height(b)};
  // Black adds nothing when OR-ed, so only the segments reach the screen.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HGDIOBJ previousPen = GetCurrentObject(dc, OBJ_PEN);
  const int segments = Segments(b);
  if (pen < 0) {
    // All bright green lines first, the dark gray ones last.
    for (int i = 0; i < 10; ++i) {
      bool selected = false;
      for (int j = 0; j < segments; ++j) {
        // Each pass draws one pen: a segment with colour remainder 2 comes in pass 2 at full
        // length and in pass 7 while damaged, on top of earlier passes.
        if (b.CurLen[j] <= 0 || PenOf(b, j) != i) continue;
        if (!selected) {
          SelectObject(dc, env->Pens[i]);
          selected = true;
        }
        Line(dc, b, j);
      }
    }
  } else {
    SelectObject(dc, env->Pens[std::min(pen, kPens - 1)]);
    for (int j = 0; j < segments; ++j) {
      if (b.CurLen[j] > 0 && b.FullLen[j] > 0) Line(dc, b, j);
    }
  }
  SelectObject(dc, previousPen);
  SelectObject(dc, previous);
}

// The mask has to match the picture now on screen when it is used to erase. Repainting it for a
// new shape before erasing the old one would leave old lines behind.
void PaintMaskBitmap(Biot& b) {
  Environment* env = b.environment;
  if (!b.MaskBitmap) b.MaskBitmap = CreateBitmap(Width(b), Height(b), 1, 1, nullptr);
  if (!b.MaskBitmap || !env->MemoryDC) return;
  HDC dc = env->MemoryDC;
  HGDIOBJ previous = SelectObject(dc, b.MaskBitmap);
  RECT all{0, 0, Width(b), Height(b)};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ previousPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  const int segments = Segments(b);
  for (int j = 0; j < segments; ++j) {
    if (b.CurLen[j] > 0 && b.FullLen[j] > 0) Line(dc, b, j);
  }
  SelectObject(dc, previousPen);
  SelectObject(dc, previous);
}

void MoveOnScreen(Biot& b) { Blit(b, true, true); }
void EraseFromScreen(Biot& b) { Blit(b, true, false); }
void DrawOnScreen(Biot& b) { Blit(b, false, true); }

// Blit erases at the drawn position but never updates it, so this belongs after a draw at a new
// place. Otherwise the next erase aims at the former one.
void RememberDrawnPosition(Biot& b) {
  b.DrawnLeft = b.BoxLeft;
  b.DrawnTop = b.BoxTop;
}

void DeleteBitmaps(Biot& b) {
  Environment* env = b.environment;
  for (HBITMAP* bitmap : {&b.ColourBitmap, &b.MaskBitmap}) {
    if (!*bitmap) continue;
    if (env && env->MemoryDC) SelectObject(env->MemoryDC, env->MemoryInitialBitmap);
    DeleteObject(*bitmap);
    *bitmap = nullptr;
  }
}

// The buffer only grows, each dimension on its own: requests for 100 by 40 and then 60 by 80 end
// in 100 by 80. The returned DC is shared by all callers and stays owned by the environment.
HDC GetOffscreen(Environment* env, int width, int height) {
  if (env->OffscreenDC && env->OffscreenWidth >= width && env->OffscreenHeight >= height) return env->OffscreenDC;
  env->OffscreenWidth = std::max(env->OffscreenWidth, width);
  env->OffscreenHeight = std::max(env->OffscreenHeight, height);
  HBITMAP bitmap = CreateCompatibleBitmap(env->ScreenDC, env->OffscreenWidth, env->OffscreenHeight);
  if (!bitmap) return nullptr;
  if (env->OffscreenDC) {
    // The old bitmap must leave the DC before it can be deleted.
    SelectObject(env->OffscreenDC, env->OffscreenInitialBitmap);
    DeleteObject(env->OffscreenBitmap);
    SelectObject(env->OffscreenDC, bitmap);
  } else {
    env->OffscreenDC = CreateCompatibleDC(env->ScreenDC);
    env->OffscreenInitialBitmap = static_cast<HBITMAP>(SelectObject(env->OffscreenDC, bitmap));
  }
  env->OffscreenBitmap = bitmap;
  return env->OffscreenDC;
}

// The recorded sizes stay, so the next buffer is at least as large as this one; the null DC is
// what forces a new one.
void ReleaseOffscreen(Environment* env) {
  if (!env->OffscreenDC) return;
  SelectObject(env->OffscreenDC, env->OffscreenInitialBitmap);
  DeleteObject(env->OffscreenBitmap);
  DeleteDC(env->OffscreenDC);
  env->OffscreenDC = nullptr;
  env->OffscreenBitmap = nullptr;
}

void RepaintBiots(Environment* env, HDC dc, const RECT& rect) {
  const int left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
  const int top = std::min(rect.top, rect.bottom), bottom = std::max(rect.top, rect.bottom);
  PauseSimulation(env);  // the biots hold still while they are read
  // The window thread draws through a memory DC of its own: the simulation's memory DC and
  // off-screen buffer may be half-way through a blit of the thread just paused. The biots' own
  // colours go onto the black the paint laid down, as DrawOnScreen puts them.
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ initial = nullptr;
  const int end = std::min(env->SlotsInUse, kBiotSlots);
  for (int i = 0; memory && i < end; ++i) {
    const Biot* b = env->Slots[i];
    if (!b || !b->ColourBitmap || b->BoxLeft > right || left > b->BoxRight || b->BoxTop > bottom || top > b->BoxBottom)
      continue;
    HGDIOBJ was = SelectObject(memory, b->ColourBitmap);
    if (!was) continue;
    if (!initial) initial = was;
    BitBlt(dc, b->BoxLeft, b->BoxTop, b->BoxRight - b->BoxLeft + 1, b->BoxBottom - b->BoxTop + 1, memory, 0, 0,
           SRCPAINT);
  }
  if (initial) SelectObject(memory, initial);
  if (memory) DeleteDC(memory);
  ResumeSimulation(env);
}
