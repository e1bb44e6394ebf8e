#pragma once
// Whole files as tests read them back.

#include <filesystem>
#include <string>
#include <vector>

namespace support {

// A whole file as bytes ("" when it is missing).
std::string ReadText(const std::filesystem::path& file);
// The lines of a text file (none when it is missing).
std::vector<std::string> ReadLines(const std::filesystem::path& file);

}  // namespace support
