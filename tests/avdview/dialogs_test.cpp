// The "&Open AVD File" command and the about box, answered through SAVERS_ANSWERS.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "avd_writer.h"
#include "avdview.h"
#include "catalogue.h"
#include "json_log.h"
#include "layer/automation.h"
#include "resources/resource.h"
#include "test_root.h"

namespace {

// Gives each test a read-only edit control holding "before", which stands in for the program's
// listing window, and a UI log in its own folder.
class AvdViewDialogs : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    log_ = (dir() / "ui.jsonl").string();
    setenv("SAVERS_UI_LOG", log_.c_str(), 1);
    // Follows the setting of the log variable, in the same order as Answer uses for its answers;
    // keep the variables ahead of the reset.
    layer::automation::ResetForTesting();
    RegisterAvdViewResources();
    RegisterAvdViewDialogs();
    text_ = CreateWindowA("EDIT", "before", WS_POPUP | ES_MULTILINE | ES_READONLY, 0, 0, 200, 100, nullptr, nullptr,
                          nullptr, nullptr);
    ASSERT_NE(text_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(text_);
    // The environment belongs to the whole process, so variables left set would reach the tests
    // that run after this one.
    unsetenv("SAVERS_UI_LOG");
    unsetenv("SAVERS_ANSWERS");
    layer::automation::ResetForTesting();
    FreshRoot::TearDown();
  }
  void Answer(const std::string& answers) {
    setenv("SAVERS_ANSWERS", answers.c_str(), 1);
    layer::automation::ResetForTesting();
  }
  std::string Text() const {
    // One more than the text length, because GetWindowTextA also writes a terminating null; the
    // resize to its return value removes it again.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(text_)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(text_, text.data(), static_cast<int>(text.size()))));
    return text;
  }
  support::JsonLog Log() const { return support::JsonLog::Read(log_); }

  std::string log_;
  HWND text_ = nullptr;
};

TEST_F(AvdViewDialogs, OpenListsTheChosenFile) {
  const std::string path = (dir() / "chosen.avd").string();
  ASSERT_TRUE(avdsample::WriteWholeFile(path, avdsample::SampleCatalogue(2, 4)));
  Answer("file:" + path);
  OpenAvdFile(nullptr, text_);

  std::string listing = Text();
  std::string expected;
  ASSERT_EQ(ShowCatalogue(expected, path.c_str()), 1);
  // The dialog returns the Windows form of the path, which leads the listing.
  const std::string afterPath = expected.substr(path.size());
  // Stops the test before the unsigned subtraction below could wrap on a listing that is too
  // short.
  ASSERT_GE(listing.size(), afterPath.size());
  EXPECT_EQ(listing.substr(listing.size() - afterPath.size()), afterPath);
  EXPECT_TRUE(Log().Has("", {{"title", "AVD File Name (for Open)"}})) << Log().text();
}

TEST_F(AvdViewDialogs, CancelledOpenKeepsTheListing) {
  Answer("cancel");
  OpenAvdFile(nullptr, text_);
  // The text from SetUp is still there, so cancelling neither clears nor replaces it.
  EXPECT_EQ(Text(), "before");
}

TEST_F(AvdViewDialogs, AboutBoxEndsWithOkOrCancel) {
  // The answers are used up in order, one for each box: results 1 and 2 are IDOK and IDCANCEL.
  Answer("ok,cancel");
  ShowAboutBox(nullptr);
  ShowAboutBox(nullptr);
  const support::JsonLog log = Log();
  for (const auto& [answer, result] : {std::pair{"ok", 1}, std::pair{"cancel", 2}})
    EXPECT_TRUE(log.Has("", {{"caption", "About AVDView"}, {"template", 403}, {"answer", answer}, {"result", result}}))
        << log.text();
}

}  // namespace
