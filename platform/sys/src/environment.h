#pragma once
// What the process runs on: a test or automation run, and the X11 display if there is one.

#include <optional>
#include <string>

namespace layer::sys {

// True in tests and automation runs (an automation variable is set, or Qt runs offscreen):
// nothing outside the process is started, restarted or switched for real.
bool Automated();

// The X11 display the programs' windows are on; nullopt under the offscreen platform or
// without DISPLAY, where there are no other windows and no display modes to switch.
std::optional<std::string> X11DisplayName();

}  // namespace layer::sys
