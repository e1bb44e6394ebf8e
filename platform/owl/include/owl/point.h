#pragma once
// Points and rectangles, and the text form of a point: "(x,y)".

#include <iosfwd>

#include "win/gdi.h"

class TPoint : public POINT {
 public:
  TPoint() : POINT{0, 0} {}
  TPoint(int x_, int y_) : POINT{x_, y_} {}
  TPoint(const POINT& p) : POINT(p) {}  // NOLINT: a point converts freely

  bool operator==(const TPoint& other) const { return x == other.x && y == other.y; }
  bool operator!=(const TPoint& other) const { return !(*this == other); }
};

class TRect : public RECT {
 public:
  TRect() : RECT{0, 0, 0, 0} {}
  TRect(int left_, int top_, int right_, int bottom_) : RECT{left_, top_, right_, bottom_} {}
  TRect(const RECT& r) : RECT(r) {}  // NOLINT

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Writes "(x,y)".
std::ostream& operator<<(std::ostream& out, const TPoint& p);
// Reads "(x,y)" with white space allowed around the numbers; sets failbit on anything else
// and leaves the point unchanged.
std::istream& operator>>(std::istream& in, TPoint& p);
