#pragma once
// The automation variables that let every program run unattended (tests, CI, the demo).
// None of them is needed by a user.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layer::automation {

// The value of an environment variable, or nullopt when unset or empty.
std::optional<std::string> Var(const char* name);

// The seed of the programs' random generators: SAVERS_SEED (decimal, or hex with 0x) when set,
// so that a run can be reproduced, else `fallback` (the program's own seed, from the clock).
std::uint32_t Seed(std::uint32_t fallback);

// True when SAVERS_RUN_MS, SAVERS_ANSWERS, SAVERS_UI_LOG or SAVERS_DUMP is set: the program runs
// unattended, so nothing outside the process is started or changed for real.
bool Unattended();

// True when SAVERS_ANSWERS is set: message boxes, dialogs, menus and file dialogs take its
// answers (and their defaults once it has none left) instead of waiting for a person.
bool Scripted();

// A program with windows needs a display: an X or Wayland one, or the offscreen platform its
// caller asked for (QT_QPA_PLATFORM=offscreen). Without one it says so on standard error and
// ends with exit code 1, before it touches a file. Called first by the programs' entries.
void RequireDisplay();

// The next scripted answer of SAVERS_ANSWERS ("yes", "file:/tmp/a.avd", ...), or nullopt when
// none is left. Answers are taken in order across all boxes and dialogs of the process.
std::optional<std::string> NextAnswer();

// Appends one line to SAVERS_UI_LOG (when set). The line must be a complete JSON object.
void LogUi(std::string_view jsonObject);
// Appends one line to SAVERS_DUMP (when set).
void Dump(std::string_view jsonObject);

// A JSON string literal of s, quotes included. Bytes above 127 are taken as Latin-1.
std::string JsonString(std::string_view s);

// One JSON object of the logs, its members in the order added; names are plain words.
//   LogUi(JsonRecord("dialog").Text("caption", caption).Number("result", result));
class JsonRecord {
 public:
  JsonRecord() = default;
  // A record of the UI log starts with its kind.
  explicit JsonRecord(std::string_view kind) { Text("kind", kind); }

  JsonRecord& Text(std::string_view name, std::string_view value) { return Json(name, JsonString(value)); }
  JsonRecord& Number(std::string_view name, long long value) { return Json(name, std::to_string(value)); }
  JsonRecord& Flag(std::string_view name, bool value) { return Json(name, value ? "true" : "false"); }
  JsonRecord& Texts(std::string_view name, const std::vector<std::string>& values);
  // A value that is JSON already (an array, another record's Line()).
  JsonRecord& Json(std::string_view name, std::string_view json);

  std::string Line() const { return "{" + members_ + "}"; }

 private:
  std::string members_;
};

void LogUi(const JsonRecord& record);

// For tests: forget the answers read so far.
void ResetForTesting();

}  // namespace layer::automation
