// Scripted input through SAVERS_ANSWERS: words that act on the open dialog or property sheet by
// control id, as a user would, each logged, and a word that fits nothing leaving the dialog open.

#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "json_log.h"
#include "layer/automation.h"
#include "layer/dialog_templates.h"
#include "ui_test.h"
#include "win/findwindow.h"

namespace {

using layer::resources::DialogItem;
using Lines = std::vector<std::string>;

// The lines FormProc records, in order of arrival. They must be cleared before each dialog whose
// whole record is compared.
Lines gNotices;
// Set when the form is initialized, so that a timer can post to it while the modal call blocks the
// test. The handle is valid only while that dialog is open.
HWND gForm = nullptr;

// Some controls are there to refuse input: 1012 is read-only, 1060 is disabled and 1061 lacks
// WS_VISIBLE. The WS_GROUP on 1002 and 1010 encloses the two radio buttons as one group.
const DialogItem kFormItems[] = {
    {"BUTTON", BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP, 8, 8, 60, 10, 1001, "Check"},
    {"BUTTON", BS_AUTORADIOBUTTON | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 8, 20, 40, 10, 1002, "A1"},
    {"BUTTON", BS_AUTORADIOBUTTON | WS_VISIBLE, 50, 20, 40, 10, 1003, "A2"},
    {"EDIT", ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 100, 8, 60, 12, 1010, ""},
    {"EDIT", ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 100, 24, 60, 12, 1011, ""},
    {"EDIT", ES_READONLY | WS_BORDER | WS_VISIBLE, 100, 40, 60, 12, 1012, "fixed"},
    {"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, 8, 40, 80, 60, 1020, ""},
    {"COMBOBOX", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, 8, 56, 80, 60, 1021, ""},
    {"LISTBOX", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 8, 72, 80, 40, 1030, ""},
    {TRACKBAR_CLASSA, TBS_AUTOTICKS | WS_VISIBLE | WS_TABSTOP, 100, 72, 100, 20, 1040, ""},
    {UPDOWN_CLASSA, UDS_ARROWKEYS | WS_VISIBLE, 204, 72, 10, 20, 1050, ""},
    {"BUTTON", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 8, 120, 50, 14, 1060, "Off"},
    {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 60, 120, 50, 14, 1061, "Hidden"},
    {"BUTTON", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 120, 120, 50, 14, IDOK, "OK"},
    {"BUTTON", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 176, 120, 50, 14, IDCANCEL, "Cancel"},
};

void Fill(HWND dialog) {
  // Combo 1020 and list box 1030 keep this order, while 1021 sorts it to Blue, Green, Red. Index 2
  // is therefore Blue in 1020, and "green" is found at index 1 in 1021.
  for (const char* text : {"Red", "Green", "Blue"}) {
    SendDlgItemMessageA(dialog, 1020, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(dialog, 1021, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(dialog, 1030, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  // The upper limit of 50 is what a request to slide to 70 is cut to.
  SendDlgItemMessageA(dialog, 1040, TBM_SETRANGE, TRUE, MAKELPARAM(0, 50));
}

// Records each message that Describe puts into words, then handles it. For OK and Cancel the
// record gets one more line with the contents of the controls, read before EndDialog while they
// still exist.
INT_PTR CALLBACK FormProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  const std::string line = ui_test::Describe(hDlg, msg, wParam, lParam);
  // Activation, setup and destruction are left out, so the record holds what the input caused.
  if (!line.empty() && msg != WM_ACTIVATE && msg != WM_INITDIALOG && msg != WM_DESTROY) gNotices.push_back(line);
  switch (msg) {
    case WM_INITDIALOG:
      gForm = hDlg;
      Fill(hDlg);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        // What the controls hold when the dialog ends.
        char text[64] = "";
        GetDlgItemTextA(hDlg, 1010, text, sizeof text);
        std::string state = std::string("end edit=") + text;
        GetDlgItemTextA(hDlg, 1011, text, sizeof text);
        state += std::string(" number=") + text;
        GetDlgItemTextA(hDlg, 1021, text, sizeof text);
        state += std::string(" combo=") + text;
        state += " check=" + std::to_string(IsDlgButtonChecked(hDlg, 1001));
        state += " slider=" + std::to_string(SendDlgItemMessageA(hDlg, 1040, TBM_GETPOS, 0, 0));
        gNotices.push_back(state);
        // The button's id becomes the return value of DialogBoxParamA.
        EndDialog(hDlg, LOWORD(wParam));
      }
      return TRUE;
    default: return FALSE;
  }
}

// Whether the log holds exactly this entry.
bool Logged(const support::JsonLog& log, const QJsonObject& entry) {
  // Objects are compared whole, so an entry with an additional field does not match.
  return std::find(log.entries().begin(), log.entries().end(), entry) != log.entries().end();
}

// The tests share one form template and give their script through the environment. The modal call
// then runs until a word, or a timer standing in for the user, closes the window; only after that
// are the notices and the log compared.
class ScriptedInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // The trackbar and up-down classes must be registered before a dialog can create such
    // controls.
    InitCommonControls();
    ASSERT_TRUE(layer::resources::RegisterDialog(950, {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 240,
                                                       140, "Form", "MS Sans Serif", 8, kFormItems}));
    gNotices.clear();
    // One log a process: ctest runs the tests of this suite in parallel processes.
    log_ = ::testing::TempDir() + "/scripted-input-log-" + std::to_string(getpid()) + ".jsonl";
    // Tests in one process share the file name, so an earlier log is removed first.
    std::remove(log_.c_str());
    setenv("SAVERS_UI_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SAVERS_ANSWERS");
    unsetenv("SAVERS_UI_LOG");
    std::remove(log_.c_str());
    layer::automation::ResetForTesting();
  }
  static void Answers(const char* answers) {
    setenv("SAVERS_ANSWERS", answers, 1);
    layer::automation::ResetForTesting();
  }
  std::string log_;
};

TEST_F(ScriptedInput, WordsActOnADialogWithTheNoticesOfAUser) {
  // Commas separate the words, so the one inside the typed text is escaped. Some words are altered
  // on the way: the number field drops the letter from "4a2" and holds 42, and 70 on the slider
  // becomes 50. The last word presses OK, without which the call below would not return.
  Answers(
      "check:1001,check:1001=1,check:1003,type:1010=hello\\, you,type:1011=4a2,select:1020=2,select:1021=green,"
      "type:1021=Teal,select:1030=1,slide:1040=70,spin:1050=down,click:1");
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(950), nullptr, FormProc, 0), IDOK);
  // Typing brings focus notices around the change in the edit fields but not in the combo box. The
  // up-down control still has its default range, upper 0 and lower 100, so "down" moves toward 100
  // and the delta is 1, not -1. The last line shows that "Teal" replaced the selected "Green".
  EXPECT_EQ(gNotices, (Lines{"WM_COMMAND 1001 BN_CLICKED checked",
                             // already checked: nothing to do
                             "WM_COMMAND 1003 BN_CLICKED checked", "WM_COMMAND 1010 EN_SETFOCUS",
                             "WM_COMMAND 1010 EN_UPDATE", "WM_COMMAND 1010 EN_CHANGE", "WM_COMMAND 1010 EN_KILLFOCUS",
                             "WM_COMMAND 1011 EN_SETFOCUS", "WM_COMMAND 1011 EN_UPDATE", "WM_COMMAND 1011 EN_CHANGE",
                             "WM_COMMAND 1011 EN_KILLFOCUS", "WM_COMMAND 1020 CBN_SELCHANGE sel 2",
                             "WM_COMMAND 1021 CBN_SELCHANGE sel 1", "WM_COMMAND 1021 CBN_EDITUPDATE",
                             "WM_COMMAND 1021 CBN_EDITCHANGE", "WM_COMMAND 1030 LBN_SELCHANGE sel 1",
                             "WM_HSCROLL 1040 THUMBTRACK 50 at 50", "WM_HSCROLL 1040 THUMBPOSITION 50 at 50",
                             "WM_HSCROLL 1040 ENDTRACK 0 at 50", "UDN_DELTAPOS 1050 pos 0 delta 1",
                             "WM_VSCROLL 1050 THUMBPOSITION 1 at 1", "WM_VSCROLL 1050 ENDTRACK 1 at 1",
                             "WM_COMMAND 1 BN_CLICKED", "end edit=hello, you number=42 combo=Teal check=1 slider=50"}));
  const support::JsonLog log = support::JsonLog::Read(log_);
  // The log keeps the word as it was given, with 70 and not the position reached.
  EXPECT_TRUE(Logged(log, {{"kind", "input"}, {"caption", "Form"}, {"answer", "slide:1040=70"}})) << log.text();
  EXPECT_TRUE(log.Has("dialog", {{"caption", "Form"}, {"template", 950}, {"answer", "ok"}, {"result", 1}}))
      << log.text();
}

TEST_F(ScriptedInput, AnAnswerThatFitsNoControlIsLoggedAndTheDialogStaysOpen) {
  // Each answer fails for a reason of its own: no such control, disabled, hidden, read-only, not a
  // number, an index beyond the three items, a radio button that cannot be unchecked, no tabs in a
  // plain dialog, and an unknown word.
  for (const char* answer : {"click:9999", "click:1060", "click:1061", "type:1012=x", "slide:1040=far", "select:1020=7",
                             "check:1002=0", "tab:1", "wiggle:1001"}) {
    SCOPED_TRACE(answer);
    // SetUp runs once for the whole loop, so the notices and the log are cleared for each answer.
    gNotices.clear();
    std::remove(log_.c_str());
    Answers((std::string(answer) + ",ok").c_str());
    // The user closes the dialog after a while: the scripted "ok" after the refused answer is
    // never taken.
    QTimer::singleShot(150, [] { PostMessageA(gForm, WM_COMMAND, IDCANCEL, 0); });
    // Had the "ok" been taken, the result would be IDOK.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(950), nullptr, FormProc, 0), IDCANCEL);
    // Nothing reached the dialog but the user's Cancel.
    EXPECT_EQ(gNotices, (Lines{"WM_COMMAND 2 (no control)", "end edit= number= combo= check=0 slider=0"}));
    const support::JsonLog log = support::JsonLog::Read(log_);
    // The refused word is logged in full, with its value.
    EXPECT_TRUE(log.Has("", {{"unmatched", answer}})) << log.text();
  }
}

// ---- A property sheet: tab changes and input on its pages ----

Lines gSheetLog;

// Serves both pages. Each is told apart by the number in its lParam, which is stored in the window
// at WM_INITDIALOG because later messages do not carry it.
INT_PTR CALLBACK PageProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    const auto* page = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
    SetWindowLongA(hDlg, DWL_USER, page->lParam);
    SendDlgItemMessageA(hDlg, 1040, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    return TRUE;
  }
  const auto index = std::to_string(GetWindowLongA(hDlg, DWL_USER));
  if (msg == WM_NOTIFY) {
    const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
    if (notice->code == PSN_SETACTIVE) gSheetLog.push_back("page " + index + " active");
    if (notice->code == PSN_APPLY)
      gSheetLog.push_back("page " + index + " apply check=" + std::to_string(IsDlgButtonChecked(hDlg, 1001)) +
                          " slider=" + std::to_string(SendDlgItemMessageA(hDlg, 1040, TBM_GETPOS, 0, 0)));
    // A result of 0 accepts the activation or the apply. The dialog manager takes it from
    // DWL_MSGRESULT only because the procedure then returns TRUE.
    SetWindowLongA(hDlg, DWL_MSGRESULT, 0);
    return TRUE;
  }
  const std::string line = ui_test::Describe(hDlg, msg, wParam, lParam);
  if (!line.empty() && msg != WM_ACTIVATE && msg != WM_DESTROY) gSheetLog.push_back("page " + index + " " + line);
  return FALSE;
}

// Both pages use the same control ids, so a word such as check:1001 has to act on the page that is
// shown.
const DialogItem kPageItems[] = {
    {"BUTTON", BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP, 4, 4, 60, 10, 1001, "Check"},
    {TRACKBAR_CLASSA, WS_VISIBLE | WS_TABSTOP, 4, 20, 100, 20, 1040, ""},
};

// Two pages of a slider and a check box, in a sheet without an Apply button.
PROPSHEETHEADERA TwoPageSheet(PROPSHEETPAGEA (&pages)[2]) {
  // The templates are registered by name, and the names must match those in pszTemplate below.
  for (const char* name : {"SCRIPTA", "SCRIPTB"})
    layer::resources::RegisterDialog(name, {WS_CHILD | DS_CONTROL, 0, 0, 120, 50, "", "MS Sans Serif", 8, kPageItems});
  const char* const names[] = {"SCRIPTA", "SCRIPTB"};
  // Only these fields are set, so the caller must pass zeroed pages.
  for (int i = 0; i < 2; ++i) {
    pages[i].dwSize = sizeof(PROPSHEETPAGEA);
    pages[i].pszTemplate = names[i];
    pages[i].pfnDlgProc = PageProc;
    pages[i].lParam = i;
  }
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  // PSH_PROPSHEETPAGE says that ppsp points to page structures and not to handles. PSH_NOAPPLYNOW
  // removes the Apply button.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.pszCaption = "Sheet";
  header.nPages = 2;
  // The header only points to the caller's array, which must outlive each use of the sheet.
  header.ppsp = pages;
  return header;
}

TEST_F(ScriptedInput, WordsDriveAPropertySheetPageByPage) {
  PROPSHEETPAGEA pages[2]{};
  PROPSHEETHEADERA header = TwoPageSheet(pages);
  gSheetLog.clear();
  // Tabs count from 0. The slider gets 30 on the first page and 80 on the second, so a word that
  // reached the wrong page would show in the values applied at the end.
  Answers("slide:1040=30,tab:1,wait:30,check:1001,slide:1040=80,tab:0,click:1");
  EXPECT_EQ(PropertySheetA(&header), 1);
  // OK applies both pages in page order, although page 0 is the one shown. Each still has its own
  // state: page 0 is unchecked at 30 and page 1 is checked at 80.
  EXPECT_EQ(
      gSheetLog,
      (Lines{"page 0 active", "page 0 WM_HSCROLL 1040 THUMBTRACK 30 at 30",
             "page 0 WM_HSCROLL 1040 THUMBPOSITION 30 at 30", "page 0 WM_HSCROLL 1040 ENDTRACK 0 at 30",
             "page 1 active", "page 1 WM_COMMAND 1001 BN_CLICKED checked", "page 1 WM_HSCROLL 1040 THUMBTRACK 80 at 80",
             "page 1 WM_HSCROLL 1040 THUMBPOSITION 80 at 80", "page 1 WM_HSCROLL 1040 ENDTRACK 0 at 80",
             "page 0 active", "page 0 apply check=0 slider=30", "page 1 apply check=1 slider=80"}));
  // click:1 found no control 1 on the page and pressed the sheet's OK.
  const support::JsonLog log = support::JsonLog::Read(log_);
  EXPECT_TRUE(Logged(log, {{"kind", "input"}, {"caption", "Sheet"}, {"answer", "tab:1"}})) << log.text();
  EXPECT_TRUE(log.Has("propertysheet", {{"caption", "Sheet"}})) << log.text();
  // No word of the script was refused.
  for (const QJsonObject& entry : log.entries()) EXPECT_FALSE(entry.contains("unmatched")) << log.text();
}

// A sheet's button words are input of their own; one for a button the sheet does not have
// (Apply, here) is refused as the user could not press it, and the sheet stays open.
TEST_F(ScriptedInput, SheetButtonWordsAreLoggedAndAMissingButtonIsUnmatched) {
  PROPSHEETPAGEA pages[2]{};
  PROPSHEETHEADERA header = TwoPageSheet(pages);
  gSheetLog.clear();
  Answers("apply,ok");
  // The test has no handle for the sheet, so the timer finds it by its caption once it is open.
  QTimer::singleShot(150, [] { PostMessageA(FindWindowA(nullptr, "Sheet"), WM_COMMAND, IDCANCEL, 0); });
  // 0 means that the sheet was cancelled: the "ok" after the refused word was not taken.
  EXPECT_EQ(PropertySheetA(&header), 0);
  // Cancel must not apply the page, so this line must not occur at all.
  EXPECT_EQ(std::count(gSheetLog.begin(), gSheetLog.end(), "page 0 apply check=0 slider=0"), 0);
  support::JsonLog log = support::JsonLog::Read(log_);
  EXPECT_TRUE(log.Has("", {{"unmatched", "apply"}})) << log.text();

  // The second run starts with an empty log, so its entries cannot be confused with those of the
  // first.
  std::remove(log_.c_str());
  Answers("tab:1,ok");
  // The same header and pages open a second sheet, which this time ends with OK.
  EXPECT_EQ(PropertySheetA(&header), 1);
  log = support::JsonLog::Read(log_);
  for (const char* answer : {"tab:1", "ok"})
    EXPECT_TRUE(Logged(log, {{"kind", "input"}, {"caption", "Sheet"}, {"answer", answer}})) << answer << log.text();
}

}  // namespace
