/*
 * Splits a log into lines, parses each into a JSON object and answers queries over the list. Read
 * loads the file's text and hands it to Parse, which keeps the entries in file order. All, First
 * and Last walk that list and leave the decision to Matches, while Text, Texts and Latin1 take
 * values out of an entry found.
 */
#include "json_log.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include "read_file.h"

namespace support {

namespace {

// The length is passed because a string_view need not end in a zero byte.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

JsonLog JsonLog::Read(const std::filesystem::path& file) { return Parse(ReadText(file)); }

JsonLog JsonLog::Parse(std::string_view text) {
  JsonLog log;
  log.text_ = std::string(text);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;  // unfinished: still being written
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    QJsonParseError error{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(line.data(), static_cast<qsizetype>(line.size())), &error);
    // An array such as [1,2] parses without error, so the check for an object is needed too. A bad
    // line is reported and skipped, and the lines after it are still read.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
      ADD_FAILURE() << "not a JSON object: " << line;
      continue;
    }
    log.entries_.push_back(doc.object());
  }
  return log;
}

bool Matches(const QJsonObject& entry, std::string_view kind, const Fields& fields) {
  // A missing key yields an undefined value, which equals no string, so an entry without a kind
  // matches only the empty kind.
  if (!kind.empty() && entry.value("kind") != QJsonValue(Q(kind))) return false;
  for (const Field& field : fields)
    if (entry.value(Q(field.name)) != field.value) return false;
  return true;
}

std::vector<QJsonObject> JsonLog::All(std::string_view kind, const Fields& fields) const {
  std::vector<QJsonObject> found;
  for (const QJsonObject& entry : entries_)
    if (Matches(entry, kind, fields)) found.push_back(entry);
  return found;
}

std::optional<QJsonObject> JsonLog::First(std::string_view kind, const Fields& fields) const {
  for (const QJsonObject& entry : entries_)
    if (Matches(entry, kind, fields)) return entry;
  return std::nullopt;
}

std::optional<QJsonObject> JsonLog::Last(std::string_view kind, const Fields& fields) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (Matches(*it, kind, fields)) return *it;
  return std::nullopt;
}

std::string Text(const QJsonObject& entry, std::string_view name) {
  return entry.value(Q(name)).toString().toStdString();
}

// A field that is missing or no array gives an empty vector; an element that is no string becomes
// "" and keeps its place.
std::vector<std::string> Texts(const QJsonObject& entry, std::string_view name) {
  std::vector<std::string> texts;
  for (const QJsonValue& v : entry.value(Q(name)).toArray()) texts.push_back(v.toString().toStdString());
  return texts;
}

std::string Latin1(const QJsonObject& entry, std::string_view name) {
  return entry.value(Q(name)).toString().toLatin1().toStdString();
}

}  // namespace support
