#pragma once
// What the automation needs of the platform's files.

#include <string>
#include <string_view>

namespace layer::automation {

// Appends `line` to the file at `path` (made when missing) with one write in append mode, so
// that lines of several processes and threads never interleave; false when it cannot.
bool AppendWholeLine(const std::string& path, std::string_view line);

}  // namespace layer::automation
