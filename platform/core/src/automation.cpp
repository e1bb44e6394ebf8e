// The automation variables, read the same way on every platform (the file writes and the display
// check are the platform's: automation_posix.cpp, or platform/win32).

#include "layer/automation.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "core/automation_files.h"

namespace layer::automation {
namespace {

// Guards the three variables below; NextAnswer and ResetForTesting both hold it while they touch
// them.
std::mutex mutex;
bool answersRead = false;
std::vector<std::string> answers;
std::size_t nextAnswer = 0;

// Splits SAVERS_ANSWERS at commas; "text:" answers may hold a comma written as "\,".
std::vector<std::string> SplitAnswers(std::string_view all) {
  // A backslash not followed by a comma is kept as it is. "text:x\,y,ok" gives "text:x,y" and
  // "ok".
  std::vector<std::string> out;
  std::string current;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == '\\' && i + 1 < all.size() && all[i + 1] == ',') {
      current.push_back(',');
      ++i;
    } else if (all[i] == ',') {
      out.push_back(std::move(current));
      // A moved-from string has no guaranteed contents, so it is emptied before the next answer is
      // gathered.
      current.clear();
    } else {
      current.push_back(all[i]);
    }
  }
  // Empty answers count once there is a comma: "a," gives "a" and "", while an empty input gives
  // no answers at all.
  if (!current.empty() || !out.empty()) out.push_back(std::move(current));
  return out;
}

void AppendLine(const char* variable, std::string_view json) {
  auto path = Var(variable);
  if (!path) return;
  std::string line(json);
  // Joined before the call, so that text and line end go out in the same single write.
  line.push_back('\n');
  if (!AppendWholeLine(*path, line)) std::fprintf(stderr, "automation: cannot write %s=%s\n", variable, path->c_str());
}

}  // namespace

// A variable set to the empty string counts as unset.
std::optional<std::string> Var(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

std::uint32_t Seed(std::uint32_t fallback) {
  const auto seed = Var("SAVERS_SEED");
  // Base 0 takes "0x10" as 16 and "010" as 8; text that is no number gives 0, not the fallback.
  return seed ? static_cast<std::uint32_t>(std::strtoul(seed->c_str(), nullptr, 0)) : fallback;
}

bool Unattended() {
  return Var("SAVERS_RUN_MS") || Var("SAVERS_ANSWERS") || Var("SAVERS_UI_LOG") || Var("SAVERS_DUMP");
}

bool Scripted() { return Var("SAVERS_ANSWERS").has_value(); }

std::optional<std::string> NextAnswer() {
  std::lock_guard lock(mutex);
  if (!answersRead) {
    // Set even when the variable is unset: later changes to it go unseen until ResetForTesting.
    answersRead = true;
    if (auto all = Var("SAVERS_ANSWERS")) answers = SplitAnswers(*all);
  }
  if (nextAnswer >= answers.size()) return std::nullopt;
  return answers[nextAnswer++];
}

void LogUi(std::string_view jsonObject) { AppendLine("SAVERS_UI_LOG", jsonObject); }
void LogUi(const JsonRecord& record) { LogUi(record.Line()); }

// Both arguments go in unescaped, so `json` must already be valid JSON, such as the result of
// JsonString.
JsonRecord& JsonRecord::Json(std::string_view name, std::string_view json) {
  if (!members_.empty()) members_ += ',';
  members_ += '"';
  members_ += name;
  members_ += "\":";
  members_ += json;
  return *this;
}

JsonRecord& JsonRecord::Texts(std::string_view name, const std::vector<std::string>& values) {
  std::string array = "[";
  // A size of 1 means only the bracket is there, so the first element gets no comma.
  for (const std::string& v : values) array += (array.size() > 1 ? "," : "") + JsonString(v);
  return Json(name, array + "]");
}
void Dump(std::string_view jsonObject) { AppendLine("SAVERS_DUMP", jsonObject); }

std::string JsonString(std::string_view s) {
  std::string out = "\"";
  // Unsigned, since a negative char would pass the test for control characters below.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else if (c < 0x80) {
          out.push_back(static_cast<char>(c));
        } else {  // Latin-1 to UTF-8
          // 0xE9 becomes 0xC3 0xA9. Each byte is converted by itself, so text already in UTF-8
          // would be encoded twice.
          out.push_back(static_cast<char>(0xC0 | (c >> 6)));
          out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
  }
  out += '"';
  return out;
}

void ResetForTesting() {
  std::lock_guard lock(mutex);
  answersRead = false;
  answers.clear();
  nextAnswer = 0;
}

}  // namespace layer::automation
