#pragma once
// Command lines the Windows way, and the program lookup of WinExec and CreateProcessA.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layer {

// Splits a command line by Windows' rules (program name first).
std::vector<std::string> SplitCommandLine(std::string_view line);
// Quotes one argument so that SplitCommandLine gives it back unchanged.
std::string QuoteArgument(std::string_view arg);
// The command line of `args` (program name first), as GetCommandLineA shows it.
std::string JoinCommandLine(const std::vector<std::string>& args);

// The arguments part of a command line, as WinMain receives it: what follows the program name
// and the blanks after it.
std::string CommandTail(std::string_view line);

// The host path of a program: a name with a folder is mapped; a bare name is looked for beside
// the running program, in the system folder, then on PATH. "name.exe" also finds "name".
std::optional<std::filesystem::path> FindProgram(std::string_view name);

// Rewrites the command lines of Windows programs ("notepad.exe FILE") into what runs here.
// Returns nullopt when the command is not one it maps, an empty list when it handled the
// command itself (nothing is started), else the arguments to start instead.
using CommandMapper = std::function<std::optional<std::vector<std::string>>(const std::vector<std::string>& args)>;
void SetCommandMapper(CommandMapper mapper);
std::optional<std::vector<std::string>> MapCommand(const std::vector<std::string>& args);

}  // namespace layer
