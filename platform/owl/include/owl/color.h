#pragma once
// A colour: red, green and blue 0..255 (a COLORREF).

#include "win/gdi.h"

class TColor {
 public:
  TColor() = default;
  TColor(int r, int g, int b) : Value(RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b))) {}
  explicit TColor(COLORREF value) : Value(value) {}

  int Red() const { return GetRValue(Value); }
  int Green() const { return GetGValue(Value); }
  int Blue() const { return GetBValue(Value); }
  operator COLORREF() const { return Value; }  // NOLINT: passes to GDI calls as is

  bool operator==(const TColor& other) const { return Value == other.Value; }
  bool operator!=(const TColor& other) const { return Value != other.Value; }

  static const TColor Black;
  static const TColor White;

 private:
  COLORREF Value = 0;
};
