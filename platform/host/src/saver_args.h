#pragma once
// The screen saver command line.

#include <span>
#include <string>

#include "layer/host.h"

namespace layer::host::detail {

// `args` without the program name; `xscreensaverWindow` is XSCREENSAVER_WINDOW or null.
SaverCommand ParseSaverArgs(std::span<const std::string> args, const char* xscreensaverWindow);

// For tests: DefScreenSaverProc forgets the mouse position and whether it is closing.
void ResetSaverForTesting(bool preview);

}  // namespace layer::host::detail
