// The open and save dialogs on scripted answers: flags, the returned path and its offsets,
// the current directory, the folder choice of a reduced template, and the log.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "host/app.h"
#include "json_log.h"
#include "layer/automation.h"
#include "layer/dialog_templates.h"
#include "layer/paths.h"
#include "test_root.h"
#include "ui_test.h"
#include "win/commdlg.h"
#include "win/files.h"
#include "win/system.h"

namespace {

namespace fs = std::filesystem;
using layer::resources::DialogItem;

// The filter is a run of label and pattern pairs, each ended by a NUL. The NUL that the compiler
// adds after the last one forms the empty string that ends the list. The patterns start with a
// space, which must not stop them from matching.
constexpr char kFilter[] = "Settings (*.ORU)\0 *.ORU\0All files (*.*)\0 *.*\0";

// Each test gets its own root with one settings file and a log. A test sets its answers, builds a
// request on the fixture's buffers, calls the dialog and then checks the buffers and the log.
// Without answers, a test drives the shown dialog through AtTheDialog instead.
class FileDialogs : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    fs::create_directories(dir() / "data");
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // dialog looks for it.
    std::ofstream(dir() / "data" / "Blue Sky.ORU") << "x";
    log_ = (dir() / "ui.jsonl").string();
    setenv("SAVERS_UI_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    // The variables are removed before the reset, so nothing read after it can pick up this test's
    // answers.
    unsetenv("SAVERS_ANSWERS");
    unsetenv("SAVERS_UI_LOG");
    layer::automation::ResetForTesting();
    FreshRoot::TearDown();
  }
  void Answers(const std::string& answers) {
    // The variable is set before the reset, so that the new script is the one read afterwards. A
    // test can call this several times, each call starting another script.
    setenv("SAVERS_ANSWERS", answers.c_str(), 1);
    layer::automation::ResetForTesting();
  }
  // The returned structure points into the fixture's buffers and does not clear them. A test that
  // calls a dialog again must reset file_ itself, because the dialog also reads it as the proposed
  // name.
  OPENFILENAMEA Request(DWORD flags) {
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = kFilter;
    // The filter index counts from 1, so this selects the Settings pair.
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file_;
    ofn.nMaxFile = sizeof file_;
    ofn.lpstrFileTitle = title_;
    ofn.nMaxFileTitle = sizeof title_;
    // The start folder differs from the folder of the answers, so a change of the current
    // directory can be seen.
    ofn.lpstrInitialDir = "C:\\WINDOWS";
    ofn.Flags = flags;
    return ofn;
  }
  // The log is read from disk at each call, so it includes the dialogs run so far.
  support::JsonLog Log() const { return support::JsonLog::Read(log_); }
  std::string Windows(const fs::path& p) const { return layer::WindowsPath(p); }

  char file_[MAX_PATH] = "";
  char title_[64] = "";
  std::string log_;
};

TEST_F(FileDialogs, OpenReturnsTheWindowsPathAndMovesTheCurrentDirectory) {
  // Any case finds the file, as on Windows.
  Answers("file:" + (dir() / "DATA" / "blue sky.oru").string());
  OPENFILENAMEA ofn = Request(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_LONGNAMES | OFN_EXPLORER);
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  const std::string expected = Windows(dir() / "data" / "Blue Sky.ORU");
  // The path comes back in the spelling on disk, not in that of the answer.
  EXPECT_EQ(std::string(file_), expected);
  // Both offsets count from the start of file_: one to the name, the other to the character after
  // the dot.
  EXPECT_EQ(std::string(file_ + ofn.nFileOffset), "Blue Sky.ORU");
  EXPECT_EQ(std::string(file_ + ofn.nFileExtension), "ORU");
  EXPECT_STREQ(title_, "Blue Sky.ORU");
  EXPECT_EQ(ofn.nFilterIndex, 1u);
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  EXPECT_EQ(std::string(cwd), Windows(dir() / "data"));
  EXPECT_TRUE(Log().Has("filedialog", {{"title", "Open"}, {"mode", "open"}})) << Log().text();
}

TEST_F(FileDialogs, FlagsRefuseAnswersAsWindowsWould) {
  // The member save picks the dialog to call, and chosen is whether it should return a file.
  struct Case {
    const char* answers;
    DWORD flags;
    bool save;
    bool chosen;
  };
  const std::string missing = "file:" + (dir() / "data" / "none.ORU").string();
  const std::string existing = "file:" + (dir() / "data" / "Blue Sky.ORU").string();
  const std::string noFolder = "file:" + (dir() / "nowhere" / "a.ORU").string();
  // The same missing file is refused or accepted depending on OFN_FILEMUSTEXIST alone. The words
  // after an existing file answer the overwrite question. A folder answer does not fit a dialog
  // that asks for a file.
  const std::vector<std::pair<std::string, Case>> cases = {
      {missing, {"", OFN_FILEMUSTEXIST, false, false}},
      {missing, {"", 0, false, true}},
      {noFolder, {"", OFN_PATHMUSTEXIST, true, false}},
      {existing + ",no", {"", OFN_OVERWRITEPROMPT, true, false}},
      {existing + ",yes", {"", OFN_OVERWRITEPROMPT, true, true}},
      {existing, {"", 0, true, true}},
      {"cancel", {"", 0, false, false}},
      {"folder:C:\\", {"", 0, false, false}},
  };
  for (const auto& [answers, c] : cases) {
    Answers(answers);
    // The previous case may have left a full path here, which would be the proposed name of the
    // next one.
    std::fill(std::begin(file_), std::end(file_), '\0');
    OPENFILENAMEA ofn = Request(c.flags);
    const BOOL chosen = c.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    EXPECT_EQ(chosen != FALSE, c.chosen) << answers;
    // A refusal or a cancel is not an error, so the extended error stays 0.
    EXPECT_EQ(CommDlgExtendedError(), 0u) << answers;
  }
  // All the cases write to one log, so it is enough that one of its dialogs shows this message on
  // a line of its own.
  const auto dialogs = Log().All("filedialog");
  EXPECT_TRUE(std::any_of(dialogs.begin(), dialogs.end(), [](const QJsonObject& dialog) {
    return support::Text(dialog, "error").find("\nFile not found.\n") != std::string::npos;
  })) << Log().text();
  EXPECT_TRUE(Log().Has("messagebox"));  // the overwrite question
}

TEST_F(FileDialogs, SaveAddsTheDefaultExtensionAndReportsASmallBuffer) {
  Answers("file:" + (dir() / "data" / "Night_ Stars_Blue").string());
  OPENFILENAMEA ofn = Request(OFN_OVERWRITEPROMPT);
  // The answer has no extension, so ".ORU" is added to the returned path.
  ofn.lpstrDefExt = "ORU";
  ASSERT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(std::string(file_), Windows(dir() / "data") + "\\Night_ Stars_Blue.ORU");

  Answers("file:" + (dir() / "data" / "Blue Sky.ORU").string());
  char small[8] = "";
  // A fresh request also drops the default extension set above.
  ofn = Request(0);
  ofn.lpstrFile = small;
  ofn.nMaxFile = sizeof small;
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  // When the buffer is too small, its first two bytes receive the size needed, counted with the
  // terminator. Copying them out avoids reading a char array through a WORD pointer.
  WORD need = 0;
  std::memcpy(&need, small, sizeof need);
  EXPECT_EQ(need, Windows(dir() / "data" / "Blue Sky.ORU").size() + 1);
}

TEST_F(FileDialogs, AReducedTemplateChoosesAFolder) {
  const DialogItem items[] = {
      {"STATIC", SS_LEFT | WS_VISIBLE, 4, 4, 60, 8, IDC_STATIC, "&Folders:"},
      {"EDIT", WS_TABSTOP, 4, 14, 60, 12, edt1, ""},
      {"BUTTON", BS_DEFPUSHBUTTON | WS_VISIBLE, 80, 4, 40, 14, IDOK, "OK"},
  };
  // The number must match the one in lpTemplateName, or the request would not find this template.
  layer::resources::RegisterDialog(111, {WS_POPUP | WS_CAPTION, 0, 0, 130, 60, "Open", nullptr, 8, items});
  fs::create_directories(driveC() / "Games");
  // The two answers serve the two calls in turn. The first folder exists under another case; the
  // second does not exist and is refused.
  Answers("folder:C:\\games,folder:C:\\NoSuchFolder");
  // In a folder dialog the proposed name is kept and joined to the chosen folder, which gives
  // C:\Games\vantor.txt.
  std::strcpy(file_, "vantor.txt");
  OPENFILENAMEA ofn = Request(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLETEMPLATE);
  ofn.lpstrFilter = "All Files\0*.*\0";
  ofn.lpstrTitle = "Select Destination Directory";
  ofn.lpTemplateName = MAKEINTRESOURCEA(111);
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_STREQ(file_, "C:\\Games\\vantor.txt");
  // The first call replaced the name with a full path, so it is set again.
  std::strcpy(file_, "vantor.txt");
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_TRUE(Log().Has("", {{"title", "Select Destination Directory"}, {"mode", "folder"}})) << Log().text();
}

// The texts of a combo box's items, without the indent of the folders above.
QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i).trimmed();
  return items;
}
QStringList Items(const QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

// Runs `steps` on the dialog once it is shown (a person at the dialog, without scripted answers).
void AtTheDialog(std::function<void(QWidget*)> steps) {
  // The dialog call blocks in its own event loop, so the steps must be arranged before it and run
  // from a timer. The timer is on the heap because this function returns before it fires.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, steps = std::move(steps)] {
    QWidget* dialog = QApplication::activeModalWidget();
    // The timer tries again every 10 ms until the active modal window is a file dialog, known by
    // its "lookIn" box.
    if (!dialog || !dialog->findChild<QComboBox*>("lookIn")) return;
    // Stopping first keeps the steps from running twice if they enter another event loop. The
    // deletion is deferred because the timer owns the connection to the lambda that is running
    // now.
    timer->stop();
    timer->deleteLater();
    steps(dialog);
  });
  timer->start(10);
}

// Shown to a person, the dialog names every folder by its Windows path, lists the folders and
// the files of the chosen type, and returns the typed name inside the folder shown.
TEST_F(FileDialogs, ShownItNamesFoldersByWindowsPathsAndListsTheFilesOfTheType) {
  fs::create_directories(driveC() / "SETS" / "Old");
  std::ofstream(driveC() / "SETS" / "Blue Sky.ORU") << "x";
  std::ofstream(driveC() / "SETS" / "notes.txt") << "x";
  // The Qt application has to exist before AtTheDialog starts a timer.
  layer::host::detail::App();
  OPENFILENAMEA ofn = Request(OFN_FILEMUSTEXIST);
  ofn.lpstrInitialDir = "C:\\SETS";
  // The steps fill these lists while GetOpenFileNameA is blocked. They are checked after it
  // returns, so a wrong list does not keep the dialog open.
  QStringList lookIn, types, listed, typedListed, inOld;
  AtTheDialog([&](QWidget* dialog) {
    auto* lookInBox = dialog->findChild<QComboBox*>("lookIn");
    auto* list = dialog->findChild<QListWidget*>("files");
    auto* name = dialog->findChild<QLineEdit*>("fileName");
    auto* ok = dialog->findChild<QPushButton*>("ok");
    lookIn = Items(lookInBox);
    types = Items(dialog->findChild<QComboBox*>("fileType"));
    listed = Items(list);
    name->setText("*.txt");  // a wildcard typed lists by it
    ok->click();
    typedListed = Items(list);
    name->setText("old");  // a folder typed opens it, whatever its case
    ok->click();
    inOld = Items(lookInBox);
    // This goes back from Old to SETS, where the name typed next is found.
    dialog->findChild<QToolButton*>("up")->click();
    name->setText("blue sky.oru");
    ok->click();
  });
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(lookIn, QStringList({"C:\\", "C:\\SETS"}));
  EXPECT_EQ(types, QStringList({"Settings (*.ORU)", "All files (*.*)"}));
  // Folders come first whatever the type, and notes.txt is left out because the Settings type is
  // chosen.
  EXPECT_EQ(listed, QStringList({"Old", "Blue Sky.ORU"}));
  EXPECT_EQ(typedListed, QStringList({"Old", "notes.txt"}));
  EXPECT_EQ(inOld, QStringList({"C:\\", "C:\\SETS", "C:\\SETS\\Old"}));
  EXPECT_STREQ(file_, "C:\\SETS\\Blue Sky.ORU");
  // The typed wildcard changed the list but not the chosen file type.
  EXPECT_EQ(ofn.nFilterIndex, 1u);
}

// A folder dialog returns the folder shown; Cancel returns nothing.
TEST_F(FileDialogs, ShownAFolderDialogReturnsTheFolderShownAndCancelNothing) {
  const DialogItem items[] = {
      {"EDIT", WS_TABSTOP, 4, 14, 60, 12, edt1, ""},
      {"BUTTON", BS_DEFPUSHBUTTON | WS_VISIBLE, 80, 4, 40, 14, IDOK, "OK"},
  };
  layer::resources::RegisterDialog(112, {WS_POPUP | WS_CAPTION, 0, 0, 130, 60, "Open", nullptr, 8, items});
  fs::create_directories(driveC() / "Games" / "Quor");
  std::ofstream(driveC() / "Games" / "readme.txt") << "x";
  layer::host::detail::App();
  std::strcpy(file_, "vantor.txt");
  OPENFILENAMEA ofn = Request(OFN_PATHMUSTEXIST | OFN_ENABLETEMPLATE);
  ofn.lpstrInitialDir = "C:\\Games";
  ofn.lpTemplateName = MAKEINTRESOURCEA(112);
  QStringList listed;
  AtTheDialog([&](QWidget* dialog) {
    auto* list = dialog->findChild<QListWidget*>("files");
    listed = Items(list);
    // Activating the row, as a double click would, opens Quor, so OK then returns that folder and
    // not C:\Games.
    emit list->itemActivated(list->item(0));
    dialog->findChild<QPushButton*>("ok")->click();
  });
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  // readme.txt is in the same folder but is not listed.
  EXPECT_EQ(listed, QStringList({"Quor"}));  // folders only
  EXPECT_STREQ(file_, "C:\\Games\\Quor\\vantor.txt");

  AtTheDialog([](QWidget* dialog) { dialog->findChild<QPushButton*>("cancel")->click(); });
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

}  // namespace
