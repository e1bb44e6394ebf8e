#pragma once
// Where display modes come from: XRandR on an X11 display, a fixed list headless. Plain types
// only, so that X11 and the Windows declarations never meet in one file.

#include <cstdint>
#include <optional>
#include <vector>

namespace layer::sys {

struct DisplayMode {
  std::uint32_t bits = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t frequency = 0;  // Hz; 0 = the driver's default
  bool operator==(const DisplayMode&) const = default;
};

struct DisplayModes {
  std::vector<DisplayMode> modes;  // in the driver's order
  DisplayMode current;
  DisplayMode preferred;  // the display's own default
};

// The XRandR modes of the primary output; nullopt without an X11 display or XRandR.
std::optional<DisplayModes> X11DisplayModes();
// Switches the primary output to the mode; false when the server refuses.
bool X11SetDisplayMode(const DisplayMode& mode);

// The fixed headless list, from SAVERS_SCREEN.
DisplayModes HeadlessDisplayModes();

}  // namespace layer::sys
