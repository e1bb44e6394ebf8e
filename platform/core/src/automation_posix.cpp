// The automation's file writes and display check on Linux.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/automation_files.h"
#include "layer/automation.h"

namespace layer::automation {

// The line goes out as given, with no newline added. O_APPEND puts each write at the file's
// current end, and one write call keeps a line in one piece when several processes append to the
// same file.
bool AppendWholeLine(const std::string& path, std::string_view line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
  if (written != static_cast<ssize_t>(line.size()))
    std::fprintf(stderr, "automation: short write to %s\n", path.c_str());
  return true;
}

// Returns only when one of the three variables is found; otherwise it prints the hint and ends the
// process with status 1.
void RequireDisplay() {
  if (Var("DISPLAY") || Var("WAYLAND_DISPLAY") || Var("QT_QPA_PLATFORM")) return;
  std::fprintf(stderr,
               "%s: no display: set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen to run without one\n",
               program_invocation_short_name);
  std::exit(1);
}

}  // namespace layer::automation
