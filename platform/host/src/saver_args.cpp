#include "saver_args.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace layer::host::detail {
namespace {

// A window id in decimal or 0x-hex; nullopt for anything else.
std::optional<std::uint64_t> ParseId(const std::string& text) {
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (errno != 0 || end == text.c_str() || *end != '\0' || text[0] == '-') return std::nullopt;
  return value;
}

bool IsRoot(const std::string& arg) { return arg == "-root" || arg == "--root"; }
bool IsWindowId(const std::string& arg) { return arg == "-window-id" || arg == "--window-id"; }

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h" || arg == "-help" || arg == "/?"; }

// The switches of Linux screen-saver daemons, in any order: -root or --root (full screen),
// -window-id ID or --window-id ID (in that window). Null when `args` holds anything else.
std::optional<SaverCommand> ParseDaemonArgs(std::span<const std::string> args) {
  SaverCommand command{SaverMode::Run, std::nullopt, true, true, false, {}};
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (IsRoot(args[i])) continue;
    if (!IsWindowId(args[i])) return std::nullopt;
    if (i + 1 >= args.size() || IsRoot(args[i + 1]) || IsWindowId(args[i + 1])) {
      command.problem = args[i] + " needs the id of the window to draw in";
      return command;
    }
    const auto id = ParseId(args[++i]);
    if (!id) {
      command.problem = "\"" + args[i] + "\" is no window id (a decimal or 0x hex number)";
      return command;
    }
    command.window = id;
  }
  if (command.window) command.mode = SaverMode::Embedded;
  return command;
}

}  // namespace

SaverCommand ParseSaverArgs(std::span<const std::string> args, const char* xscreensaverWindow) {
  const bool onlyRoot = std::all_of(args.begin(), args.end(), IsRoot);
  if (xscreensaverWindow != nullptr && onlyRoot) {
    if (auto id = ParseId(xscreensaverWindow)) return {SaverMode::Embedded, id, true, true, false, {}};
  }
  if (args.empty()) return {};
  if (IsHelp(args[0])) {
    SaverCommand help;
    help.help = true;
    return help;
  }
  if (auto daemon = ParseDaemonArgs(args)) return *daemon;
  const std::string& first = args[0];
  // A long option is a Linux user's: one the saver does not know is an error, not a dialog.
  if (first.rfind("--", 0) == 0 || IsRoot(first) || IsWindowId(first)) {
    SaverCommand unknown;
    if (IsRoot(first) || IsWindowId(first)) {
      const auto stray = std::find_if(args.begin(), args.end(), [](const std::string& a) { return !IsRoot(a); });
      unknown.problem = "unexpected argument " + *stray;
    } else {
      unknown.problem = "unknown option " + first;
    }
    return unknown;
  }
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return {};
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(first[1])));
  // The id follows the letter (after an optional ':' or blank) or is the next argument.
  std::string rest = first.substr(2);
  if (!rest.empty() && (rest[0] == ':' || rest[0] == ' ')) rest.erase(0, 1);
  std::optional<std::uint64_t> id = ParseId(rest);
  if (!id && rest.empty() && args.size() > 1) id = ParseId(args[1]);
  switch (letter) {
    case 'S': return {SaverMode::Run, std::nullopt, false, true, false, {}};
    case 'P':
    case 'L': return {SaverMode::Preview, id, false, true, false, {}};
    case 'A': return {SaverMode::Password, id, false, true, false, {}};
    case 'C': return {SaverMode::Configure, id, false, true, false, {}};
    default: return {};
  }
}

}  // namespace layer::host::detail
