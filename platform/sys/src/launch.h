#pragma once
// Starting desktop helpers (xdg-open, dbus-send) directly, without a shell.

#include <optional>
#include <string>
#include <vector>

namespace layer::sys {

// The full path of a program on PATH, or nullopt.
std::optional<std::string> FindOnPath(const std::string& name);

// Starts args (program first, looked up on PATH) and lets it run; false when it cannot start.
bool StartDetached(const std::vector<std::string>& args);

// Starts args and waits up to timeoutMs for it; its exit code, or nullopt when it could not
// start or did not end in time (it is then killed).
std::optional<int> RunAndWait(const std::vector<std::string>& args, int timeoutMs);

}  // namespace layer::sys
