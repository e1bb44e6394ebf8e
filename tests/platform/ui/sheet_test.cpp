// Modal dialog boxes, property sheets and wizards: the order of their notices on the user's
// tab changes, OK, Cancel, Next and Finish, and WM_ACTIVATE when the user comes back.

#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <queue>
#include <vector>

#include "json_log.h"
#include "layer/automation.h"
#include "layer/dialog_templates.h"
#include "read_file.h"
#include "ui_test.h"

namespace {

using layer::resources::DialogItem;
using ui_test::WidgetOf;
using Lines = std::vector<std::string>;

// Drives modal property sheets, wizards and dialog boxes with simulated clicks and keys, and
// compares the messages their procedures received with an expected list. PropertySheetA and
// DialogBoxParamA return only when the box closes, so a test first queues its actions with Later,
// then calls Run, whose timer starts RunSteps inside the modal loop. PageProc and AboutProc append
// to gLog and publish the handle of the open box in gSheet, which the steps read when they run.
// The scripted tests queue nothing and take their answers from SAVERS_ANSWERS instead.
Lines gLog;
// -1 matches no page, as the pages are numbered 0 to 2.
LONG_PTR gRefuseKill = -1;  // page index that refuses to be left
int gRefuseNext = 0;        // PSN_WIZNEXT answers -1 this many times
bool gWizard = false;
bool gLogActivate = false;
// Filled in during WM_INITDIALOG, because a modal call gives its caller no handle while the box is
// open. The dialog box tests use it for their box too.
HWND gSheet = nullptr;
HWND gPages[3] = {};

// The user's actions, run one after another from inside the modal loop.
std::queue<std::function<void()>> gSteps;

// Runs one step, then arms a timer for the next, so a step that closes the box lets the modal call
// return. With an empty queue it does nothing.
void RunSteps() {
  if (gSteps.empty()) return;
  // The step leaves the queue before it runs, so the check for remaining steps counts only those
  // still to come.
  auto step = std::move(gSteps.front());
  gSteps.pop();
  ui_test::Pump();  // the user acts when the sheet is idle
  step();
  // A pause between steps lets the messages a step posted run first, as between a user's clicks.
  if (!gSteps.empty()) QTimer::singleShot(20, [] { RunSteps(); });
}

void Later(std::function<void()> step) { gSteps.push(std::move(step)); }

const char* NoticeName(UINT code) {
  switch (code) {
    case PSN_SETACTIVE: return "SETACTIVE";
    case PSN_KILLACTIVE: return "KILLACTIVE";
    case PSN_APPLY: return "APPLY";
    case PSN_RESET: return "RESET";
    case PSN_WIZNEXT: return "WIZNEXT";
    case PSN_WIZBACK: return "WIZBACK";
    case PSN_WIZFINISH: return "WIZFINISH";
    default: return "?";
  }
}

// One procedure serves all three pages. Each page keeps its number in DWL_USER, stored at
// WM_INITDIALOG and read back for every later message.
INT_PTR CALLBACK PageProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto index = static_cast<LONG_PTR>(GetWindowLongA(hDlg, DWL_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      // A property page gets its own PROPSHEETPAGE here, and its lParam is the number SetUp gave
      // it. The index read above is not stored yet at this point, so this case must not use it.
      const auto* page = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
      SetWindowLongA(hDlg, DWL_USER, page->lParam);
      gPages[page->lParam] = hDlg;
      gSheet = GetParent(hDlg);
      gLog.push_back("page " + std::to_string(page->lParam) + " WM_INITDIALOG");
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* notice = reinterpret_cast<const PSHNOTIFY*>(lParam);
      // PSN_APPLY comes from both OK and Apply. Its lParam is nonzero for OK, and the log keeps
      // the two apart as "ok" and "apply".
      gLog.push_back("page " + std::to_string(index) + " " + NoticeName(notice->hdr.code) +
                     (notice->hdr.code == PSN_APPLY ? (notice->lParam ? " ok" : " apply") : ""));
      EXPECT_EQ(notice->hdr.hwndFrom, gSheet);
      // Zero accepts the notice. TRUE to PSN_KILLACTIVE keeps the page in front, and -1 to
      // PSN_WIZNEXT keeps the wizard where it is.
      LONG_PTR answer = 0;
      if (notice->hdr.code == PSN_KILLACTIVE && index == gRefuseKill) answer = TRUE;
      // Each refusal uses up one count: with gRefuseNext at 1 the first Next is refused and the
      // second goes through.
      if (notice->hdr.code == PSN_WIZNEXT && gRefuseNext > 0) {
        --gRefuseNext;
        answer = -1;
      }
      // The buttons are set on each activation and not once at creation, since a page reached
      // again by Back must bring its own buttons back.
      if (notice->hdr.code == PSN_SETACTIVE && gWizard) {
        // Wizards: Next on the first pages, Finish on the last; Back from the second page on.
        if (index == 2)
          PropSheet_SetWizButtons(gSheet, PSWIZB_FINISH);
        else
          PropSheet_SetWizButtons(gSheet, index == 0 ? PSWIZB_NEXT : PSWIZB_BACK | PSWIZB_NEXT);
      }
      // A dialog procedure's return value only says that the message was handled. The answer
      // itself travels in DWL_MSGRESULT, and the TRUE below makes it count.
      SetWindowLongA(hDlg, DWL_MSGRESULT, answer);
      return TRUE;
    }
    // Logged only on request, because activation messages would otherwise turn up in the exact
    // lists the other tests compare.
    case WM_ACTIVATE:
      if (gLogActivate)
        gLog.push_back("page " + std::to_string(index) + " WM_ACTIVATE " + std::to_string(LOWORD(wParam)));
      return FALSE;
    case WM_DESTROY: gLog.push_back("page " + std::to_string(index) + " WM_DESTROY"); return FALSE;
    default: return FALSE;
  }
}

// All three pages share these controls. The edit field 1000 is the one the tests send Escape and
// Enter to.
const DialogItem kPageItems[] = {
    {"STATIC", SS_LEFT | WS_VISIBLE, 4, 4, 100, 8, IDC_STATIC, "A page"},
    {"EDIT", WS_BORDER | WS_VISIBLE | WS_TABSTOP, 4, 16, 60, 12, 1000, ""},
};

// Builds a sheet of three pages that differ only in template, title and number. A test may still
// change header_ before it calls Run, for instance to turn the sheet into a wizard.
class Sheets : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();  // makes the application the step timers need
    for (const char* name : {"PAGEA", "PAGEB", "PAGEC"})
      layer::resources::RegisterDialog(
          name, {WS_CHILD | DS_CONTROL, 0, 0, 150, 80, "Untitled", "MS Sans Serif", 8, kPageItems});
    gLog.clear();
    gWizard = false;
    gLogActivate = false;
    // Steps left over from a test that ended early would otherwise act on this test's sheet.
    gSteps = {};
    gRefuseKill = -1;
    gRefuseNext = 0;
    gSheet = nullptr;
    for (auto& page : gPages) page = nullptr;
    static const char* const kTitles[] = {"First", "Second", "Third"};
    static const char* const kTemplates[] = {"PAGEA", "PAGEB", "PAGEC"};
    for (int i = 0; i < 3; ++i) {
      pages_[i] = PROPSHEETPAGEA{};
      pages_[i].dwSize = sizeof(PROPSHEETPAGEA);
      // Makes pszTitle the tab's label in place of the template's caption "Untitled".
      pages_[i].dwFlags = PSP_USETITLE;
      pages_[i].pszTemplate = kTemplates[i];
      pages_[i].pszTitle = kTitles[i];
      pages_[i].pfnDlgProc = PageProc;
      pages_[i].lParam = i;
    }
    header_ = PROPSHEETHEADERA{};
    header_.dwSize = sizeof(PROPSHEETHEADERA);
    // PSH_PROPSHEETPAGE says that ppsp points to an array of page structures and not of page
    // handles. PSH_NOAPPLYNOW leaves out the Apply button.
    header_.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header_.pszCaption = "Settings";
    header_.nPages = 3;
    header_.ppsp = pages_;
  }

  // The timer has to be armed before the modal call, which blocks until the sheet closes. The
  // tests expect 1 after OK or Finish and 0 after Cancel.
  INT_PTR Run() {
    QTimer::singleShot(20, [] { RunSteps(); });
    return PropertySheetA(&header_);
  }

  // A failed ASSERT returns from this helper only, so the calling step carries on after it.
  static void Click(HWND control) {
    QWidget* widget = WidgetOf(control);
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
  }
  // A click in the middle of the tab, where the tab control says the tab is.
  static void ClickTab(int index) {
    HWND tab = PropSheet_GetTabControl(gSheet);
    QWidget* widget = WidgetOf(tab);
    ASSERT_NE(widget, nullptr);
    RECT r{};
    // The rectangle is in the tab control's own client coordinates, so its middle can be passed to
    // the widget as it is: a tab from 2 to 62 is clicked at x 32.
    ASSERT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }

  // header_.ppsp points into this array, so it has to live as long as the sheet runs.
  PROPSHEETPAGEA pages_[3];
  PROPSHEETHEADERA header_;
};

// Fifteen tabs do not fit one row of a page's width: they wrap into rows, every tab visible
// inside the control and apart from the others, and the row of the selected tab lies next to
// the page, whichever tab is selected.
TEST(TabControl, TabsThatDoNotFitOneRowWrapWithTheSelectedRowNextToThePage) {
  InitCommonControls();
  HWND parent = CreateWindowExA(0, "STATIC", "Sheet", WS_POPUP, 0, 0, 560, 400, nullptr, nullptr, nullptr, nullptr);
  HWND tab =
      CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, 6, 6, 540, 24, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(tab, nullptr);
  const char* titles[] = {"Beziers", "Cyclics", "Pattern", "Plasma",  "Polygons", "Spheres",       "Stain",  "Star",
                          "Vortex",  "Effects", "Random",  "Palette", "Sound",    "Main Settings", "Display"};
  for (int i = 0; i < 15; ++i) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    // pszText is not const because the same structure also receives text. Inserting an item only
    // reads it.
    item.pszText = const_cast<char*>(titles[i]);
    SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  const auto rows = SendMessageA(tab, TCM_GETROWCOUNT, 0, 0);
  EXPECT_GT(rows, 1);
  // As tall as its rows need, as a sheet makes it.
  RECT page{0, 0, 540, 300};
  // With FALSE the message turns the control's outer rectangle into the area left for the page, so
  // page.top becomes the height that the rows of tabs take.
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
  // A lower bound for the height: two rows must take more than 24 pixels, three more than 48.
  EXPECT_GT(page.top, 24 * (rows - 1));
  // The control was created 24 pixels high. Without this the lower rows would lie outside the
  // client area that the checks below measure against.
  MoveWindow(tab, 6, 6, 540, page.top, FALSE);
  RECT area{};
  GetClientRect(tab, &area);
  for (int selected : {0, 7, 14}) {
    SCOPED_TRACE(selected);
    // Selecting a tab may move its row, so all rectangles are read again for each selection.
    SendMessageA(tab, TCM_SETCURSEL, static_cast<WPARAM>(selected), 0);
    std::vector<RECT> rects(15);
    for (int i = 0; i < 15; ++i) {
      ASSERT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rects[i])));
      EXPECT_GE(rects[i].left, area.left) << titles[i];
      EXPECT_GE(rects[i].top, area.top) << titles[i];
      EXPECT_LE(rects[i].right, area.right) << titles[i];
      EXPECT_LE(rects[i].bottom, area.bottom) << titles[i];
    }
    for (int i = 0; i < 15; ++i)
      for (int j = i + 1; j < 15; ++j) {
        if (i == selected || j == selected) continue;  // the selected tab stands out over its neighbours
        const RECT& a = rects[i];
        const RECT& b = rects[j];
        // The comparisons are strict, so tabs that merely touch do not overlap: a right edge at 50
        // and a left edge at 50 pass.
        const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        EXPECT_FALSE(overlap) << titles[i] << " and " << titles[j];
      }
    // The page lies below the tabs, so the row next to it is the one with the greatest bottom
    // edge.
    for (int i = 0; i < 15; ++i) EXPECT_LE(rects[i].bottom, rects[selected].bottom) << "a row below the selected one";
  }
  DestroyWindow(parent);
}

TEST_F(Sheets, TabChangesAndOkFollowWindowsOrder) {
  // Starting on the second page makes the order of creation (1, 0) differ from the order of the
  // tabs (0, 1), so the log shows which of them a notice follows.
  header_.nStartPage = 1;
  Later([] { ClickTab(0); });
  Later([] { gRefuseKill = 0; });
  Later([] { ClickTab(2); });  // refused: the sheet stays on the first page
  Later([] {
    EXPECT_EQ(SendMessageA(PropSheet_GetTabControl(gSheet), TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(PropSheet_GetCurrentPageHwnd(gSheet), gPages[0]);
    // OK also sends PSN_KILLACTIVE to the current page, so the refusal has to be lifted or the
    // sheet would not close.
    gRefuseKill = -1;
    gLog.push_back("-- ok");
  });
  Later([] { Click(GetDlgItem(gSheet, IDOK)); });
  EXPECT_EQ(Run(), 1);
  // A page is created when it is first shown, so page 2 never appears. The refused change leaves a
  // lone KILLACTIVE. APPLY follows the order of the tabs, WM_DESTROY the order of creation.
  EXPECT_EQ(gLog, (Lines{"page 1 WM_INITDIALOG", "page 1 SETACTIVE", "page 1 KILLACTIVE", "page 0 WM_INITDIALOG",
                         "page 0 SETACTIVE", "page 0 KILLACTIVE", "-- ok", "page 0 KILLACTIVE", "page 0 APPLY ok",
                         "page 1 APPLY ok", "page 1 WM_DESTROY", "page 0 WM_DESTROY"}));
  EXPECT_EQ(GetDlgItem(gSheet, IDAPPLY), nullptr);
}

TEST_F(Sheets, CancelResetsTheCreatedPagesAndEscapeCancels) {
  Later([] { ClickTab(2); });
  Later([] { gLog.push_back("-- escape"); });
  // The key goes to a control inside the page, so the sheet has to take Escape from a grandchild
  // window.
  Later([] { QTest::keyClick(WidgetOf(GetDlgItem(gPages[2], 1000)), Qt::Key_Escape); });
  EXPECT_EQ(Run(), 0);
  // Cancelling sends RESET without asking KILLACTIVE first, and page 1, which was never created,
  // hears nothing.
  EXPECT_EQ(gLog, (Lines{"page 0 WM_INITDIALOG", "page 0 SETACTIVE", "page 0 KILLACTIVE", "page 2 WM_INITDIALOG",
                         "page 2 SETACTIVE", "-- escape", "page 0 RESET", "page 2 RESET", "page 0 WM_DESTROY",
                         "page 2 WM_DESTROY"}));
}

TEST_F(Sheets, ApplyButtonFollowsChangesAndComingBackActivatesThePages) {
  header_.dwFlags &= ~PSH_NOAPPLYNOW;
  Later([] {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(gSheet, IDAPPLY)));
    // Apply stays disabled until a page reports a change, and applying disables it again, which
    // the step after the click checks.
    PropSheet_Changed(gSheet, gPages[0]);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(gSheet, IDAPPLY)));
  });
  Later([] { Click(GetDlgItem(gSheet, IDAPPLY)); });
  Later([] {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(gSheet, IDAPPLY)));
    EXPECT_TRUE(ui_test::Activate(gSheet));
    // Switched on only once the sheet is active, so that the first activation logged is the one
    // for leaving.
    gLogActivate = true;
    // The user goes to another program...
    QApplication::setActiveWindow(nullptr);
  });
  Later([] {
    EXPECT_TRUE(ui_test::Activate(gSheet));  // ...and comes back
  });
  Later([] { QTest::qWait(50); });
  Later([] {
    // Switched off before the sheet closes, so that its closing adds no activation lines.
    gLogActivate = false;
    Click(GetDlgItem(gSheet, IDCANCEL));
  });
  EXPECT_EQ(Run(), 0);
  const auto apply = std::find(gLog.begin(), gLog.end(), "page 0 APPLY apply");
  ASSERT_NE(apply, gLog.end());
  // Apply, like OK, asks the current page with KILLACTIVE directly before it sends APPLY.
  EXPECT_EQ(*(apply - 1), "page 0 KILLACTIVE");
  // Leaving and coming back reach the page, in that order.
  const auto left = std::find(apply, gLog.end(), "page 0 WM_ACTIVATE 0");
  ASSERT_NE(left, gLog.end());
  // The search starts at the leaving line, so an activation logged before it does not count.
  EXPECT_NE(std::find(left, gLog.end(), "page 0 WM_ACTIVATE 1"), gLog.end()) << ::testing::PrintToString(gLog);
}

TEST_F(Sheets, WizardMovesOnOnlyWhenThePageAccepts) {
  header_.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD;
  gWizard = true;
  gRefuseNext = 1;
  Later([] {
    // Page 0 asks for PSWIZB_NEXT alone, which leaves Back disabled and Finish hidden.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(gSheet, IDD_PSBACK)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(gSheet, IDD_PSNEXT)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(gSheet, IDD_PSFINISH)));
    Click(GetDlgItem(gSheet, IDD_PSNEXT));  // refused
  });
  Later([] { Click(GetDlgItem(gSheet, IDD_PSNEXT)); });
  Later([] {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(gSheet, IDD_PSBACK)));
    Click(GetDlgItem(gSheet, IDD_PSNEXT));
  });
  Later([] {
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(gSheet, IDD_PSNEXT)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(gSheet, IDD_PSFINISH)));
    // Page 2 sets PSWIZB_FINISH without PSWIZB_BACK, so there is no way back from the last page.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(gSheet, IDD_PSBACK)));
    QTest::keyClick(WidgetOf(GetDlgItem(gPages[2], 1000)), Qt::Key_Return);  // Enter finishes
  });
  EXPECT_EQ(Run(), 1);
  // Of the two WIZNEXT lines on page 0 only the accepted one is followed by KILLACTIVE. Finishing
  // sends WIZFINISH alone, with neither KILLACTIVE nor APPLY.
  EXPECT_EQ(gLog, (Lines{"page 0 WM_INITDIALOG", "page 0 SETACTIVE", "page 0 WIZNEXT", "page 0 WIZNEXT",
                         "page 0 KILLACTIVE", "page 1 WM_INITDIALOG", "page 1 SETACTIVE", "page 1 WIZNEXT",
                         "page 1 KILLACTIVE", "page 2 WM_INITDIALOG", "page 2 SETACTIVE", "page 2 WIZFINISH",
                         "page 0 WM_DESTROY", "page 1 WM_DESTROY", "page 2 WM_DESTROY"}));
}

TEST_F(Sheets, ScriptedAnswersDriveAWizard) {
  header_.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD;
  gWizard = true;
  setenv("SAVERS_ANSWERS", "next,back,next,next,finish", 1);
  // Comes after the variable is set, and again after it is removed, so that the answers hold for
  // this test alone.
  layer::automation::ResetForTesting();
  const INT_PTR result = PropertySheetA(&header_);
  unsetenv("SAVERS_ANSWERS");
  layer::automation::ResetForTesting();
  EXPECT_EQ(result, 1);
  // Pages 0 and 1 are each shown twice but log WM_INITDIALOG once: going back and forth reuses the
  // page.
  EXPECT_EQ(gLog, (Lines{"page 0 WM_INITDIALOG", "page 0 SETACTIVE",  "page 0 WIZNEXT",       "page 0 KILLACTIVE",
                         "page 1 WM_INITDIALOG", "page 1 SETACTIVE",  "page 1 WIZBACK",       "page 1 KILLACTIVE",
                         "page 0 SETACTIVE",     "page 0 WIZNEXT",    "page 0 KILLACTIVE",    "page 1 SETACTIVE",
                         "page 1 WIZNEXT",       "page 1 KILLACTIVE", "page 2 WM_INITDIALOG", "page 2 SETACTIVE",
                         "page 2 WIZFINISH",     "page 0 WM_DESTROY", "page 1 WM_DESTROY",    "page 2 WM_DESTROY"}));
}

// ---- Modal dialog boxes ----

const DialogItem kAboutItems[] = {
    {"STATIC", SS_LEFT | WS_VISIBLE, 8, 8, 120, 16, IDC_STATIC, "A simple utility."},
    {"EDIT", WS_BORDER | WS_VISIBLE | WS_TABSTOP, 8, 26, 60, 12, 100, ""},
    {"BUTTON", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 40, 44, 40, 14, IDOK, "OK"},
    {"BUTTON", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 84, 44, 40, 14, IDCANCEL, "Cancel"},
};

INT_PTR CALLBACK AboutProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  const std::string line = ui_test::Describe(hDlg, msg, wParam, lParam);
  // Describe returns an empty line for messages not worth logging. WM_ACTIVATE is left out so that
  // WM_INITDIALOG and WM_DESTROY stay first and last.
  if (!line.empty() && msg != WM_ACTIVATE) gLog.push_back(line);
  if (msg == WM_INITDIALOG) gSheet = hDlg;
  // The added 40 makes the results 41 for OK and 42 for Cancel, so a test can tell the value given
  // to EndDialog from a bare button id.
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) EndDialog(hDlg, LOWORD(wParam) + 40);
  // TRUE for WM_INITDIALOG lets the focus go to the first tab stop, edit field 100, as the log
  // line "focus 100" confirms.
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

class DialogBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    layer::resources::RegisterDialog(403, {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 140, 64, "About",
                                           "MS Sans Serif", 8, kAboutItems});
    gLog.clear();
  }
  // param reaches AboutProc as the lParam of WM_INITDIALOG and shows up in the log as "param 5".
  static INT_PTR Run(LPARAM param) {
    QTimer::singleShot(0, [] { RunSteps(); });
    return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(403), nullptr, AboutProc, param);
  }
};

TEST_F(DialogBoxes, EnterPressesTheDefaultButtonEscapeCancelsCloseBoxCancels) {
  struct Case {
    // Looks gSheet up when it is called, because the box does not exist yet when the table is
    // built.
    std::function<void()> act;
    INT_PTR result;
    std::string notice;
  };
  const Case cases[] = {
      {[] { QTest::keyClick(WidgetOf(GetDlgItem(gSheet, 100)), Qt::Key_Return); }, IDOK + 40,
       "WM_COMMAND 1 BN_CLICKED"},
      {[] { QTest::keyClick(WidgetOf(GetDlgItem(gSheet, 100)), Qt::Key_Escape); }, IDCANCEL + 40,
       "WM_COMMAND 2 BN_CLICKED"},
      {[] { WidgetOf(gSheet)->window()->close(); }, IDCANCEL + 40, "WM_COMMAND 2 BN_CLICKED"},
  };
  // Every round opens a new box and queues exactly one step, the one that closes it.
  for (const auto& c : cases) {
    gLog.clear();
    Later(c.act);
    EXPECT_EQ(Run(5), c.result);
    // front() and back() below need a log that is not empty.
    ASSERT_GE(gLog.size(), 2u);
    EXPECT_EQ(gLog.front(), "WM_INITDIALOG focus 100 param 5");
    EXPECT_EQ(gLog.back(), "WM_DESTROY");
    EXPECT_NE(std::find(gLog.begin(), gLog.end(), c.notice), gLog.end());
  }
}

TEST_F(DialogBoxes, ScriptedOkClosesAndTheControlsAreDumped) {
  const std::string dir = ::testing::TempDir();
  const std::string dump = dir + "/ui-dump.jsonl";
  const std::string log = dir + "/ui-log.jsonl";
  // Lines from an earlier run would break the exact comparison of the log at the end.
  std::remove(dump.c_str());
  std::remove(log.c_str());
  setenv("SAVERS_ANSWERS", "ok", 1);
  setenv("SAVERS_DUMP", dump.c_str(), 1);
  setenv("SAVERS_UI_LOG", log.c_str(), 1);
  layer::automation::ResetForTesting();
  const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(403), nullptr, AboutProc, 0);
  unsetenv("SAVERS_ANSWERS");
  unsetenv("SAVERS_DUMP");
  unsetenv("SAVERS_UI_LOG");
  layer::automation::ResetForTesting();
  EXPECT_EQ(result, IDOK + 40);
  const support::JsonLog dumped = support::JsonLog::Read(dump);
  EXPECT_TRUE(
      dumped.Has("edit", {{"window", "About"}, {"id", 100}, {"text", ""}, {"enabled", true}, {"visible", true}}))
      << dumped.text();
  EXPECT_TRUE(dumped.Has("defbutton", {{"id", 1}, {"text", "OK"}})) << dumped.text();
  EXPECT_TRUE(dumped.Has("static", {{"text", "A simple utility."}})) << dumped.text();
  // The whole file must be this one line. The result 41 is IDOK, which is 1, plus the 40 that
  // AboutProc adds.
  EXPECT_EQ(support::ReadText(log),
            "{\"kind\":\"dialog\",\"caption\":\"About\",\"template\":403,\"answer\":\"ok\",\"result\":41}\n");
}

}  // namespace
