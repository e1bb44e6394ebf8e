#pragma once
// A window's drawing surface as the host shows it: the pixels the programs draw into through
// the window's DC, and for the palette display the 256-entry hardware table that
// AnimatePalette changes. The host creates one per window and presents it.
//
// Thread model: any thread may draw through a DC on the display while the window thread
// presents it; both take the display's lock for the length of one GDI call, one drawing batch
// or one present. The window thread never waits for it: what it calls here (TakeChanges,
// ConvertArea, ResizeDisplay, RestPresenter) gives up at once while a drawing thread holds the
// display, and the host tries again at its next tick, so input and the end always get
// through. AnimatePalette never takes it: the new colours are folded into the table by the
// next call that holds the lock.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "win/types.h"

namespace layer::gfx {

enum class DisplayKind {
  Palette8,   // 256-colour palette display: 20 static colours, entries 10..245 animated
  TrueColor,  // 32-bit 0x00RRGGBB
};

class Display;

// A new display of the given size, cleared to black.
std::shared_ptr<Display> CreateDisplay(int width, int height, DisplayKind kind);

// Holds a window DC's lock and its display's for a batch of drawing calls on the calling
// thread (one module step, one frame): GDI calls on this thread inside the batch take no lock
// again, so a step of many small calls costs one lock. Keep a batch short: the window's
// present waits for it. A thread stopped at a safe point or waiting in a layer call (Sleep)
// gives the batch up meanwhile and takes it again before it goes on. A bad DC gives an
// empty batch.
class DrawingBatch {
 public:
  explicit DrawingBatch(HDC dc);
  ~DrawingBatch();
  DrawingBatch(const DrawingBatch&) = delete;
  DrawingBatch& operator=(const DrawingBatch&) = delete;

 private:
  struct Held;
  std::unique_ptr<Held> held_;
};

// Resizes the display's surface in place, so that DCs on it (one held for a whole run) and the
// palette realised in it stay valid: the pixels that still fit stay, new ones are black, and
// the whole surface is presented again. False, with nothing changed, while a drawing thread
// holds the display.
bool ResizeDisplay(Display& display, int width, int height);

// A DC drawing on the display (GetDC/BeginPaint hand this out). Released with ReleaseDC/DeleteDC
// semantics by the host via ReleaseDisplayDC.
HDC CreateDisplayDC(const std::shared_ptr<Display>& display);
void ReleaseDisplayDC(HDC dc);
// A DC on the screen: at each call it draws on the display `target` names then (the host's
// window covering the screen, else the desktop). Released with ReleaseDisplayDC; used by one
// thread at a time.
HDC CreateScreenDC(std::function<std::shared_ptr<Display>()> target);

struct DirtyRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
  bool empty() const { return right <= left || bottom <= top; }
};

// Converts what changed since the last present into `out` (0xAARRGGBB, opaque, `width x height`
// pixels, `outPitch` bytes a row) and returns the bounds of the area written; everything when the palette
// table changed since the last present, nothing (an empty rect) when nothing changed. It waits
// for a drawing batch to end: for tests and tools, not for the window thread.
DirtyRect Present(Display& display, std::uint32_t* out, int outPitch);

// What changed on a display: a few rectangles that do not overlap.
struct Changes {
  std::vector<DirtyRect> rects;
  bool empty() const { return rects.empty(); }
  DirtyRect Bounds() const {
    if (rects.empty()) return {};
    DirtyRect b = rects.front();
    for (const DirtyRect& r : rects) {
      b.left = r.left < b.left ? r.left : b.left;
      b.top = r.top < b.top ? r.top : b.top;
      b.right = r.right > b.right ? r.right : b.right;
      b.bottom = r.bottom > b.bottom ? r.bottom : b.bottom;
    }
    return b;
  }
};

// The two halves of a present for a host that converts while it paints, straight into the
// buffer it shows: the area changed since the last present or look (all of it when the palette
// table changed), which is then forgotten; and the conversion of an area of the display as it
// is now into `out`, whose first pixel is the area's top-left corner (`outPitch` bytes a row,
// room for the whole area). ConvertArea returns the part of the area on the display. Both return
// nothing, and change nothing, while a drawing thread holds the display.
std::optional<Changes> TakeChanges(Display& display);
std::optional<DirtyRect> ConvertArea(Display& display, DirtyRect area, std::uint32_t* out, int outPitch);

// Waits until the display has been presented once more (the host presents at the display's
// refresh), at most `timeoutMs`; true when a present came. A drawing thread that waits here
// after each frame runs at the refresh rate instead of as fast as the processor allows.
bool WaitForNextPresent(Display& display, int timeoutMs);

// A host need not look at a display at the refresh rate while nothing happens on it. After a
// present, RestPresenter marks the display resting and returns true when nothing has changed
// since and no thread waits in WaitForNextPresent; the host may then stop presenting. The next
// drawing on the display, palette animation, resize or wait for a present calls the display's
// `wake` once, on the thread that does it and with the display's lock possibly held: `wake`
// must only post to the host's thread that it should present again. RestPresenter is false
// while a drawing thread holds the display. SetPresenterWake with an
// empty function stops the calls (the host's window is going).
void SetPresenterWake(Display& display, std::function<void()> wake);
bool RestPresenter(Display& display);

// The screen the displays belong to: its size (GetDeviceCaps HORZRES and VERTRES, on every DC)
// and its kind (the device of memory DCs made compatible with no DC). Default 1024 x 768,
// true colour; the host sets it once at start.
void SetScreen(int width, int height, DisplayKind kind);

// Text needs the toolkit's application object, and a process can have only one; the screen is
// known once the toolkit runs. A program with windows installs the starter that makes the kind
// its windows need (and sets the screen), so that text measured or the screen asked for before
// the first window starts that kind; without a starter, text makes a plain one itself and the
// screen keeps its default.
void SetToolkitStarter(void (*start)());

// The display's pixels as they are stored, for tests and pictures: palette indices on a
// palette display, 0x00RRGGBB on a true-colour one, row by row with no padding; and the
// colour (0x00RRGGBB) each index shows now.
struct Snapshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::array<std::uint32_t, 256> colours{};
};
Snapshot TakeSnapshot(Display& display);

int DisplayWidth(const Display& display);
int DisplayHeight(const Display& display);
DisplayKind KindOf(const Display& display);

}  // namespace layer::gfx
