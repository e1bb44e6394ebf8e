#pragma once
// Windows programs that the programs start by name, mapped onto the desktop's own tools.
//
//   "notepad.exe FILE" (or "notepad FILE")      -> the desktop's text editor: xdg-open FILE,
//                                                  else $VISUAL FILE
//   "control desktop", "control.exe desk.cpl"   -> the desktop's display settings, when a known
//                                                  tool is installed; else nothing is started
//
// In tests and automation runs nothing is started: the command is logged to SAVERS_UI_LOG as
// {"kind":"start","command":"..."}. The file is passed as one argument, never through a shell.

#include <optional>
#include <string>
#include <vector>

namespace layer::sys {

// Registers the mapping with layer::SetCommandMapper; a program calls it once at start.
void InstallShellMapping();

// The mapping itself, as the command mapper sees it (layer/process.h): nullopt when the
// command is not a mapped Windows program, an empty list when nothing is to be started, else
// the command to start instead.
std::optional<std::vector<std::string>> MapShellCommand(const std::vector<std::string>& args);

}  // namespace layer::sys
