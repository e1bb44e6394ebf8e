#pragma once
// What the X server on DISPLAY shows: its window tree with names and classes, and the pixels of
// the screen. Xlib stays inside x_screen.cpp: its macros clash with the tests'.

#include <cstdint>
#include <string>
#include <vector>

struct XWindowNode {
  unsigned long id = 0;
  std::string name;       // WM_NAME
  std::string className;  // the class part of WM_CLASS
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
  std::vector<XWindowNode> children;  // bottom first
};

struct XRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class XScreen {
 public:
  XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;
  ~XScreen();

  bool Open() const { return display_ != nullptr; }
  // The root window and everything under it, `depth` levels down, as one moment of the server.
  XWindowNode Tree(int depth = 3) const;
  // The screen's pixels in a rectangle, 0xRRGGBB row by row; empty on failure.
  std::vector<std::uint32_t> Pixels(int x, int y, int width, int height) const;
  std::vector<std::uint32_t> Pixels(const XRect& r) const { return Pixels(r.x, r.y, r.width, r.height); }
  // Divides the screen into these RandR monitors, the first the primary one (it takes the
  // screen's output, so no monitor of the whole screen stays); false when the server refuses.
  // Programs started afterwards see them (on a server started with -noreset).
  bool SetMonitors(const std::vector<XRect>& monitors) const;
  // Moves the pointer there, as the user's mouse does.
  void MovePointer(int x, int y) const;
  // Sends `window` a press and release of the space bar.
  void PressSpace(unsigned long window) const;

 private:
  void* display_ = nullptr;  // Display*
};

// The first node (depth first) of the tree with this class, or null.
const XWindowNode* FindByClass(const XWindowNode& tree, const std::string& className);
