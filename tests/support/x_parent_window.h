#pragma once
// A plain window of another X11 client for a saver to draw in, made and inspected through Xlib
// on the display DISPLAY names. Xlib stays inside x_parent_window.cpp: its macros clash with the tests'.

#include <cstdint>
#include <optional>
#include <vector>

struct WindowBox {
  int x = 0, y = 0, width = 0, height = 0;
};

class XParentWindow {
 public:
  XParentWindow() = default;
  XParentWindow(const XParentWindow&) = delete;
  XParentWindow& operator=(const XParentWindow&) = delete;
  ~XParentWindow();

  // Opens the display, makes a mapped top-level window of this size filled with `rgb`, and waits
  // until the server shows it. False when any of it fails.
  bool Create(int width, int height, std::uint32_t rgb);

  unsigned long id() const { return window_; }
  // Whether the window still exists on the server.
  bool Exists() const;
  // Its child windows, bottom first (empty when it is gone).
  std::vector<unsigned long> Children() const;
  // A window's rectangle in its parent.
  std::optional<WindowBox> Geometry(unsigned long window) const;
  // Whether a window is mapped and all its ancestors are.
  bool Viewable(unsigned long window) const;
  // What the screen shows in the window, 0xRRGGBB a pixel, row by row; empty on failure.
  std::vector<std::uint32_t> Pixels() const;

  // Moves the pointer to (x, y) of the window, as a user's mouse does.
  void MovePointer(int x, int y);
  // Gives the window the keyboard focus, as its owner does when the user turns to it.
  void TakeFocus();
  // Gives the keyboard focus to one of the window's children (the saver's window).
  void FocusChild(unsigned long child);
  // Whether the window has the keyboard focus.
  bool HasFocus() const;
  void Resize(int width, int height);
  void Destroy();

 private:
  void* display_ = nullptr;  // Display*
  unsigned long window_ = 0;
};
