#pragma once
// The window's display: its surface (for the palette display an 8-bit surface whose colour
// table is the 256-entry hardware lookup table) and what changed since the last present.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "layer/display.h"
#include "objects.h"
#include "surface.h"

namespace layer::gfx {

class Display {
 public:
  Display(int width, int height, DisplayKind kind);

  std::mutex mutex;
  const DisplayKind kind;
  Surface surface;
  bool tableChanged = true;                // the hardware table changed since the last present
  std::weak_ptr<PaletteObject> realised;   // the palette whose entries fill entries 10..245
  std::uint64_t presents = 0;              // presents so far; under mutex
  std::condition_variable presented;       // notified after each present
};

// The size GetDeviceCaps reports as the screen's (HORZRES, VERTRES).
struct ScreenSize {
  int width;
  int height;
};
ScreenSize CurrentScreenSize();
DisplayKind CurrentScreenKind();

// Runs the toolkit starter a program with windows installs (SetToolkitStarter), if any.
void StartToolkit();

}  // namespace layer::gfx
