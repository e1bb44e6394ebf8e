// The log reader: entries found by kind and field values, numbers compared as JSON numbers, a
// line being written is left for later, and a broken line fails the test that reads it.

#include "json_log.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using support::JsonLog;

// Four entries, a blank line and a cut-off last line. Inside the raw strings \r\n stays a JSON
// escape for the parser to decode; the separate "\n" pieces are the real line ends.
const char kLog[] = R"({"kind":"messagebox","caption":"Setup","text":"Go on?","answer":"yes"})"
                    "\n"
                    R"({"window":"Main","id":700,"kind":"edit","text":"a\r\nb","enabled":true})"
                    "\n\n"
                    R"({"window":"Main","id":701,"kind":"listbox","items":["One","Two"],"selection":1})"
                    "\n"
                    R"({"kind":"messagebox","caption":"Setup","text":"Done","answer":"ok"})"
                    "\n"
                    R"({"kind":"mess)";

TEST(JsonLogTest, FindsEntriesByKindAndFields) {
  const JsonLog log = JsonLog::Parse(kLog);
  ASSERT_EQ(log.size(), 4u) << "the blank line and the unfinished last line are no entries";

  EXPECT_EQ(log.Count("messagebox"), 2u);
  EXPECT_EQ(support::Text(*log.First("messagebox"), "text"), "Go on?");
  EXPECT_EQ(support::Text(*log.Last("messagebox"), "answer"), "ok");
  // With no kind given the window alone selects, which finds the edit and the listbox; the message
  // boxes have no such field.
  EXPECT_EQ(log.Count("", {{"window", "Main"}}), 2u);

  const auto edit = log.First("edit", {{"id", 700}, {"enabled", true}});
  ASSERT_TRUE(edit.has_value());
  EXPECT_EQ(support::Text(*edit, "text"), "a\r\nb");
  EXPECT_FALSE(log.Has("edit", {{"id", 701}}));
  EXPECT_FALSE(log.Has("edit", {{"id", "700"}})) << "a string is not the number";
  EXPECT_FALSE(log.Has("dialog"));

  const auto list = log.First("listbox");
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(support::Texts(*list, "items"), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ((*list)["selection"].toInt(), 1);
}

TEST(JsonLogTest, Latin1TextKeepsTheProgramsBytes) {
  const JsonLog log = JsonLog::Parse("{\"kind\":\"static\",\"text\":\"Caf\\u00e9\"}\n");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(support::Latin1(log[0], "text"), "Caf\xe9");
  EXPECT_EQ(support::Text(log[0], "text"), "Caf\xc3\xa9");
}

TEST(JsonLogTest, ABrokenLineFailsTheTest) {
  // The macro catches the failure Parse records and itself fails unless there is exactly one, so
  // the good first line must add none.
  EXPECT_NONFATAL_FAILURE(JsonLog::Parse("{\"kind\":\"a\"}\nnot json\n"), "not json");
  // This line is valid JSON, so only the check for an object can reject it.
  EXPECT_NONFATAL_FAILURE(JsonLog::Parse("[1,2]\n"), "not a JSON object");
}

TEST(JsonLogTest, AMissingFileIsAnEmptyLog) { EXPECT_TRUE(JsonLog::Read("/nonexistent/savers/ui.jsonl").empty()); }

}  // namespace
