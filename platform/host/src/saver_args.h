#pragma once
// The screen saver command line.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace layer::host::detail {

enum class SaverMode {
  Configure,  // /c, /c:id, no switch
  Run,        // /s, -root
  Preview,    // /p id, /l id
  Password,   // /a
  Embedded,   // -window-id ID, --window-id ID, XSCREENSAVER_WINDOW: full screen in a given window
};

struct SaverArgs {
  SaverMode mode = SaverMode::Configure;
  std::optional<std::uint64_t> window;  // the preview parent, the owner or the window to draw in
};

// `args` without the program name; `xscreensaverWindow` is XSCREENSAVER_WINDOW or null.
SaverArgs ParseSaverArgs(std::span<const std::string> args, const char* xscreensaverWindow);

// For tests: DefScreenSaverProc forgets the mouse position and whether it is closing.
void ResetSaverForTesting(bool preview);

}  // namespace layer::host::detail
