#pragma once
// The root folder and the mapping between the programs' Windows paths and host paths.
//
//   C:\WINDOWS\WIN.INI   -> <root>/drive_c/WINDOWS/WIN.INI  (any drive letter but Z)
//   Z:\home\me\x.avd     -> /home/me/x.avd
//   /home/me/x.avd       -> /home/me/x.avd
//   relative names       -> against the process's current directory
//
// Existing names are matched without regard to case; "." and ".." are resolved by name, and
// ".." never climbs above the drive's top folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace layer {

// $SAVERS_ROOT, else $XDG_DATA_HOME/savers, else ~/.local/share/savers; made on first use
// together with drive_c/WINDOWS/SYSTEM.
const std::filesystem::path& Root();

// For tests: forget the cached root so that the next call reads SAVERS_ROOT again.
void ResetRootForTesting();

// The host path of a Windows path, or nullopt for a path that names no place (empty, a
// network path, a bad drive).
std::optional<std::filesystem::path> HostPath(std::string_view windowsPath);

// The Windows path of a host path: inside a drive folder of the root "C:\...", else "Z:\...".
std::string WindowsPath(const std::filesystem::path& hostPath);

// ASCII case folding, as the file system, the registry and profiles compare names.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string LowerAscii(std::string_view s);

}  // namespace layer
