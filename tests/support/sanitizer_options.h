#pragma once
// The sanitizers' options (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS, TSAN_OPTIONS) of this
// process, to hand on to a program the test starts.

#include <filesystem>
#include <map>
#include <string>

namespace support {

// The options that are set, by name. For a program run as another user, who may not be able to
// read the suppression files they name in the tree, each file is copied into `readable` (a
// folder that user can read) and the options name the copy; ASan then checks no leaks, since
// the system libraries' leaks differ for another user.
std::map<std::string, std::string> SanitizerOptions(bool otherUser, const std::filesystem::path& readable);

}  // namespace support
