#pragma once
// The commands of reg; each returns the exit status (0 success, 1 failure) and has
// reported a failure on standard error.

#include <span>
#include <string>
#include <string_view>

#include "regfile.h"

namespace reg {

// args[0] is the command name (query, add, delete, export, import; any case).
int RunCommand(std::span<const std::string_view> args);

// Imports REGEDIT4 text: all of it, or nothing with the reason in *error.
bool ImportText(std::string_view text, std::string* error);
// The same for a file already read.
bool ImportParsed(ParseResult parsed, std::string* error);

}  // namespace reg
