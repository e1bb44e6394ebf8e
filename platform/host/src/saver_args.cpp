#include "saver_args.h"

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

}  // namespace

SaverArgs ParseSaverArgs(std::span<const std::string> args, const char* xscreensaverWindow) {
  SaverArgs result;
  const bool rootOnly = args.empty() || (args.size() == 1 && args[0] == "-root");
  if (xscreensaverWindow != nullptr && rootOnly) {
    if (auto id = ParseId(xscreensaverWindow)) return {SaverMode::Embedded, id};
  }
  if (args.empty()) return result;
  const std::string& first = args[0];
  if (first == "-root") return {SaverMode::Run, std::nullopt};
  if (first == "-window-id" || first == "--window-id") {
    if (args.size() > 1) {
      if (auto id = ParseId(args[1])) return {SaverMode::Embedded, id};
    }
    return {SaverMode::Run, std::nullopt};
  }
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return result;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(first[1])));
  // The id follows the letter (after an optional ':' or blank) or is the next argument.
  std::string rest = first.substr(2);
  if (!rest.empty() && (rest[0] == ':' || rest[0] == ' ')) rest.erase(0, 1);
  std::optional<std::uint64_t> id = ParseId(rest);
  if (!id && rest.empty() && args.size() > 1) id = ParseId(args[1]);
  switch (letter) {
    case 'S': return {SaverMode::Run, std::nullopt};
    case 'P':
    case 'L': return {SaverMode::Preview, id};
    case 'A': return {SaverMode::Password, id};
    case 'C': return {SaverMode::Configure, id};
    default: return result;
  }
}

}  // namespace layer::host::detail
