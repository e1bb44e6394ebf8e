#pragma once
// Device contexts: a TDC wraps an HDC; TWindowDC draws on a window, or with no window on the
// whole screen.
//
// The screen: on this platform a DC made for no window draws on the desktop picture until a
// window covers the screen (CoverScreen, called by full-screen windows when they are set up).
// While it is covered, every screen DC draws on the covering window, which is what the user
// sees; when the window goes, the screen shows the desktop as it was again.

#include "owl/color.h"
#include "owl/point.h"

class TDC {
 public:
  // Wraps a DC the caller keeps; the TDC does not release it.
  explicit TDC(HDC handle) : Handle(handle) {}
  TDC(const TDC&) = delete;
  TDC& operator=(const TDC&) = delete;
  virtual ~TDC() = default;

  HDC GetHDC() const { return Handle; }
  operator HDC() const { return Handle; }  // NOLINT

  TColor GetPixel(int x, int y) const { return TColor(::GetPixel(Handle, x, y)); }
  TColor GetPixel(const TPoint& p) const { return GetPixel(p.x, p.y); }
  TColor SetPixel(int x, int y, const TColor& colour) { return TColor(::SetPixel(Handle, x, y, colour)); }
  TColor SetPixel(const TPoint& p, const TColor& colour) { return SetPixel(p.x, p.y, colour); }
  int SetROP2(int mode) { return ::SetROP2(Handle, mode); }
  bool BitBlt(int x, int y, int w, int h, const TDC& source, int sx, int sy, DWORD rop = SRCCOPY) {
    return ::BitBlt(Handle, x, y, w, h, source.Handle, sx, sy, rop) != FALSE;
  }

 protected:
  TDC() = default;
  HDC Handle = nullptr;
};

// GetDC of a window; a null window means the whole screen (see above).
class TWindowDC : public TDC {
 public:
  explicit TWindowDC(HWND window);
  ~TWindowDC() override;

  // Follows the screen's current surface (for DCs of no window).
  void Rebind();

 private:
  HWND Window;
};

// Makes `window` cover the screen: what was drawn on the screen is copied into it and screen
// DCs draw on it from now on.
void CoverScreen(HWND window);
// The window no longer covers the screen: the screen shows the desktop picture again.
void UncoverScreen(HWND window);
