#pragma once
// Names compared the way Windows compares them, without regard to case.

#include <string>

#include "win/user.h"

namespace layer::win32 {

inline std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// A window's class name, upper-cased ("BUTTON", "MSCTLS_TRACKBAR32").
inline std::string UpperClassName(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return Upper(name);
}

}  // namespace layer::win32
