#pragma once
// The JSON-lines logs the programs write for tests (SAVERS_UI_LOG, SAVERS_DUMP and the like):
// one JSON object a line, queried by kind and fields instead of by searching the text.
//
//   const JsonLog dump = JsonLog::Read(file);
//   auto list = dump.First("listbox", {{"id", 700}, {"window", "AVDVIEW Application"}});
//   EXPECT_EQ(Text(*list, "text"), "...");

#include <QJsonObject>
#include <QJsonValue>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace support {

// A field an entry must hold, with this value (compared as JSON values: 700 matches 700.0).
struct Field {
  std::string name;
  QJsonValue value;
};
using Fields = std::vector<Field>;

class JsonLog {
 public:
  JsonLog() = default;

  // The log in `file`; a missing file is an empty log. A line that is not a JSON object fails
  // the running test, except an unfinished last line (a program may be writing it right now).
  static JsonLog Read(const std::filesystem::path& file);
  static JsonLog Parse(std::string_view text);

  const std::vector<QJsonObject>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const QJsonObject& operator[](std::size_t i) const { return entries_.at(i); }

  // The entries of this kind (any kind when `kind` is empty) that hold every field given.
  std::vector<QJsonObject> All(std::string_view kind, const Fields& fields = {}) const;
  std::optional<QJsonObject> First(std::string_view kind, const Fields& fields = {}) const;
  std::optional<QJsonObject> Last(std::string_view kind, const Fields& fields = {}) const;
  std::size_t Count(std::string_view kind, const Fields& fields = {}) const { return All(kind, fields).size(); }
  bool Has(std::string_view kind, const Fields& fields = {}) const { return First(kind, fields).has_value(); }

  // The lines as read, for failure messages.
  const std::string& text() const { return text_; }

 private:
  std::vector<QJsonObject> entries_;
  std::string text_;
};

// True when `entry` is of this kind (any when empty) and holds every field given.
bool Matches(const QJsonObject& entry, std::string_view kind, const Fields& fields);

// A string field as std::string ("" when missing); an array of strings as a vector.
std::string Text(const QJsonObject& entry, std::string_view name);
std::vector<std::string> Texts(const QJsonObject& entry, std::string_view name);
// A string field in the programs' own 8-bit text (the logs write bytes above 127 as Latin-1).
std::string Latin1(const QJsonObject& entry, std::string_view name);

}  // namespace support
