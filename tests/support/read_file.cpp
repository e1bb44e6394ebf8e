/*
 * Both functions give an empty result for a file that cannot be opened; the first keeps the bytes
 * exactly, the second drops line endings.
 */
#include "read_file.h"

#include <fstream>
#include <sstream>

namespace support {

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace support
