#pragma once
// Device contexts: a TDC wraps an HDC; TWindowDC draws on a window, or with no window on the
// whole screen. The host owns the screen: a screen DC draws on the desktop, or on the saver
// window while one covers the screen.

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

 private:
  HWND Window;
};

// Paints the desktop picture over the screen, as the screen looks with no window on it.
void RestoreDesktop();
