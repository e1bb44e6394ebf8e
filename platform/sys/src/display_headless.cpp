/*
 * Makes the mode list and the current mode for runs without an X11 display, from the size in
 * SAVERS_SCREEN and a few common sizes.
 */
#include <algorithm>
#include <cstdio>

#include "display_backend.h"
#include "layer/automation.h"

namespace layer::sys {
namespace {

constexpr std::uint32_t kDefaultWidth = 1024, kDefaultHeight = 768;

// SAVERS_SCREEN as "WxH"; the default size for anything else.
void ScreenSize(std::uint32_t* width, std::uint32_t* height) {
  *width = kDefaultWidth;
  *height = kDefaultHeight;
  auto spec = automation::Var("SAVERS_SCREEN");
  if (!spec) return;
  // The trailing %c catches leftover text: "1280x1024" converts two items, while "1280x1024x32"
  // converts three and falls back to the default.
  unsigned w = 0, h = 0;
  char tail = 0;
  if (std::sscanf(spec->c_str(), "%ux%u%c", &w, &h, &tail) == 2 && w >= 1 && h >= 1 && w <= 16384 && h <= 16384) {
    *width = w;
    *height = h;
  }
}

}  // namespace

DisplayModes HeadlessDisplayModes() {
  std::uint32_t width = 0, height = 0;
  ScreenSize(&width, &height);
  struct Size {
    std::uint32_t w, h;
  };
  std::vector<Size> sizes{{640, 480}, {800, 600}, {1024, 768}};
  if (std::none_of(sizes.begin(), sizes.end(), [&](Size s) { return s.w == width && s.h == height; }))
    sizes.push_back({width, height});
  std::stable_sort(sizes.begin(), sizes.end(),
                   [](Size a, Size b) { return std::uint64_t{a.w} * a.h < std::uint64_t{b.w} * b.h; });
  // With 1280x1024 there are four sizes, so 12 modes, grouped by depth and smallest area first.
  // The current mode is among them, as its size was added above when absent.
  DisplayModes out;
  for (std::uint32_t bits : {8u, 16u, 32u})
    for (Size s : sizes) out.modes.push_back({bits, s.w, s.h, 60});
  out.current = {32, width, height, 60};
  out.preferred = out.current;
  return out;
}

}  // namespace layer::sys
