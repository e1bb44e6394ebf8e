/*
 * Tells from environment variables whether the run is unattended and which X11 display to use;
 * platform names are matched by prefix, so "offscreen:..." counts too.
 */
#include "environment.h"

#include "layer/automation.h"

namespace layer::sys {
namespace {

bool Offscreen() {
  auto platform = automation::Var("QT_QPA_PLATFORM");
  return platform && (platform->rfind("offscreen", 0) == 0 || platform->rfind("minimal", 0) == 0);
}

}  // namespace

bool Automated() { return automation::Unattended() || Offscreen(); }

std::optional<std::string> X11DisplayName() {
  if (Offscreen()) return std::nullopt;
  return automation::Var("DISPLAY");
}

}  // namespace layer::sys
