// The DC modes: mix, background, text colour, stretch, fill and the viewport origin.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "dc.h"
#include "layer/threads.h"

using namespace layer::gfx;

namespace {

// Reads or writes one field of a DC's state; `fallback` on a bad handle.
template <typename T, typename F>
T WithState(HDC dc, T fallback, F&& f) {
  // A bad handle returns before `f` runs, so the callbacks below can rely on a live state.
  auto target = FindDc(dc);
  if (!target) return fallback;
  DcLock lock({target.get()});
  // The result is returned by value while the lock is held, so a setter's swap and the old value
  // it reports are one step to other threads.
  return f(target->state);
}

}  // namespace

int SetROP2(HDC dc, int mode) {
  // Mix modes start at 1, so 0 can mean a bad mode or a bad handle without being mistaken for a
  // previous mode.
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  return WithState(dc, 0, [mode](DcState& s) { return std::exchange(s.rop2, mode); });
}
int GetROP2(HDC dc) {
  return WithState(dc, 0, [](DcState& s) { return s.rop2; });
}
int SetBkMode(HDC dc, int mode) {
  if (mode != OPAQUE && mode != TRANSPARENT) return 0;
  return WithState(dc, 0, [mode](DcState& s) { return std::exchange(s.bkMode, mode); });
}
int GetBkMode(HDC dc) {
  return WithState(dc, 0, [](DcState& s) { return s.bkMode; });
}
COLORREF SetBkColor(HDC dc, COLORREF colour) {
  // Failure is CLR_INVALID rather than 0, because 0 is black and a valid previous colour.
  return WithState(dc, CLR_INVALID, [colour](DcState& s) { return std::exchange(s.bkColour, colour); });
}
COLORREF GetBkColor(HDC dc) {
  return WithState(dc, CLR_INVALID, [](DcState& s) { return s.bkColour; });
}
COLORREF SetTextColor(HDC dc, COLORREF colour) {
  return WithState(dc, CLR_INVALID, [colour](DcState& s) { return std::exchange(s.textColour, colour); });
}
COLORREF GetTextColor(HDC dc) {
  return WithState(dc, CLR_INVALID, [](DcState& s) { return s.textColour; });
}
int SetStretchBltMode(HDC dc, int mode) {
  // Refused before the DC is looked up, so a bad mode leaves the old one in force.
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return WithState(dc, 0, [mode](DcState& s) { return std::exchange(s.stretchMode, mode); });
}
int GetStretchBltMode(HDC dc) {
  return WithState(dc, 0, [](DcState& s) { return s.stretchMode; });
}
int SetPolyFillMode(HDC dc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return WithState(dc, 0, [mode](DcState& s) { return std::exchange(s.fillMode, mode); });
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
  return WithState(dc, FALSE, [&](DcState& s) {
    // Must be read before the next line overwrites it; callers may pass null if they don't want
    // the old origin.
    if (previous) *previous = {s.origin.x, s.origin.y};
    // Clamped on entry; Device adds it to coordinates in 64 bits and clamps the sum again.
    s.origin = {ClampCoord(x), ClampCoord(y)};
    return TRUE;
  });
}

BOOL GetViewportOrgEx(HDC dc, LPPOINT origin) {
  if (!origin) return FALSE;
  return WithState(dc, FALSE, [&](DcState& s) {
    *origin = {s.origin.x, s.origin.y};
    return TRUE;
  });
}
