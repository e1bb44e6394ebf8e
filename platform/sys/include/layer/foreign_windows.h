#pragma once
// Top-level windows of other processes, on the X11 display.
//
// Handles: a foreign window's HWND is its X11 window id with kForeignWindowTag set (the
// second-highest bit of a pointer). The host's own HWNDs are small numbers that never carry
// that bit, so IsForeignHandle tells the two apart without a lookup. The host routes
// PostMessageA, SendMessageA and IsWindow on foreign handles here.
//
// Under the offscreen platform or without DISPLAY there are no other windows: the lookups find
// nothing and the calls fail harmlessly.

#include <functional>

#include "win/types.h"

namespace layer::sys {

inline constexpr ULONG_PTR kForeignWindowTag = ULONG_PTR{1} << (sizeof(ULONG_PTR) * 8 - 2);

inline bool IsForeignHandle(HWND hwnd) { return (reinterpret_cast<ULONG_PTR>(hwnd) & kForeignWindowTag) != 0; }
inline HWND ForeignHandle(unsigned long x11WindowId) {
  return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(x11WindowId) | kForeignWindowTag);
}
inline unsigned long X11WindowOf(HWND hwnd) {
  return static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hwnd) & ~kForeignWindowTag);
}

// The top-most top-level X11 window whose class (WM_CLASS, either part) and title
// (_NET_WM_NAME, else WM_NAME) match, ASCII case ignored; a null argument matches any. Null
// when none matches or there is no display.
HWND FindForeignWindow(const char* className, const char* title);

// TRUE while the foreign window exists.
BOOL IsForeignWindow(HWND hwnd);

// Delivers a message to a foreign window. Only WM_CLOSE (0x0010) crosses: it becomes the
// desktop's close request (_NET_CLOSE_WINDOW to the window manager for a managed window, else
// the WM_DELETE_WINDOW protocol message). Anything else fails with ERROR_NOT_SUPPORTED; an
// unknown window with ERROR_INVALID_WINDOW_HANDLE.
BOOL PostToForeignWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The host calls this for each of its own top-level windows once it has an X11 id, so that
// other processes find it by class and title: WM_CLASS becomes (res_name kept or the class,
// res_class = the class), WM_NAME and _NET_WM_NAME the title (Latin-1 text). Call again after
// a title change. Does nothing without a display.
void PublishWindowIdentity(unsigned long x11WindowId, const char* className, const char* title);

// The host's own top-level windows are searched first by FindWindowA: the host registers a
// finder that returns a matching window of its own, or null.
using LocalWindowFinder = std::function<HWND(const char* className, const char* title)>;
void SetLocalWindowFinder(LocalWindowFinder finder);

}  // namespace layer::sys
