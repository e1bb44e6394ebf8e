// A dialog with every control kind, driven as a user would: its dialog procedure must receive
// the notices Windows sends, with the values Windows gives, in Windows' order.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <cstring>

#include "layer/dialog_templates.h"
#include "ui_test.h"

namespace {

using layer::resources::DialogItem;
using ui_test::WidgetAs;
using ui_test::WidgetOf;
using Lines = std::vector<std::string>;

constexpr int kGallery = 900;

// The order of the rows sets both the tab order and the radio groups. WS_GROUP on 1002 and 1004
// starts a group each, and the one on 1010 ends the second. The group box and the label have no
// WS_TABSTOP, so 1001 is the first stop. 1061 lacks WS_VISIBLE and stays hidden.
const DialogItem kGalleryItems[] = {
    {"BUTTON", BS_GROUPBOX | WS_VISIBLE, 4, 4, 120, 60, IDC_STATIC, "&Options"},
    {"STATIC", SS_LEFT | WS_VISIBLE, 8, 14, 60, 8, IDC_STATIC, "&Name:"},
    {"BUTTON", BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP, 8, 24, 60, 10, 1001, "Check"},
    {"BUTTON", BS_AUTORADIOBUTTON | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 8, 36, 40, 10, 1002, "A1"},
    {"BUTTON", BS_AUTORADIOBUTTON | WS_VISIBLE, 50, 36, 40, 10, 1003, "A2"},
    {"BUTTON", BS_AUTORADIOBUTTON | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 8, 48, 40, 10, 1004, "B1"},
    {"BUTTON", BS_AUTORADIOBUTTON | WS_VISIBLE, 50, 48, 40, 10, 1005, "B2"},
    {"EDIT", ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 130, 4, 60, 12, 1010, ""},
    {"EDIT", ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 130, 20, 60, 12, 1011, ""},
    {"EDIT", ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_VISIBLE, 130, 36, 60, 24, 1012, "note"},
    {"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, 4, 70, 80, 60, 1020, ""},
    {"COMBOBOX", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, 90, 70, 80, 60, 1021, ""},
    {"LISTBOX", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 4, 90, 80, 40, 1030, ""},
    {TRACKBAR_CLASSA, TBS_AUTOTICKS | WS_VISIBLE | WS_TABSTOP, 90, 90, 120, 20, 1040, ""},
    {UPDOWN_CLASSA, UDS_ARROWKEYS | WS_VISIBLE, 214, 90, 10, 20, 1050, ""},
    {"BUTTON", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 4, 140, 50, 14, 1060, "&Push"},
    {"BUTTON", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 120, 140, 50, 14, IDOK, "OK"},
    {"BUTTON", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 176, 140, 50, 14, IDCANCEL, "Cancel"},
    {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 4, 160, 50, 14, 1061, "Hidden"},
};

// Global because the dialog procedure is a plain function and cannot reach the fixture.
Lines gRecord;
HWND gDialog = nullptr;

// Records each message before acting on it, so a click on OK is noted before the dialog ends.
// Messages that Describe answers with an empty line are not kept, and WM_ACTIVATE is left out as
// well.
INT_PTR CALLBACK GalleryProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Described on arrival and not later, so words like "checked" or "at 11" give the control's
  // state at the moment of the notice.
  const std::string line = ui_test::Describe(hDlg, msg, wParam, lParam);
  if (!line.empty() && msg != WM_ACTIVATE) gRecord.push_back(line);
  switch (msg) {
    case WM_INITDIALOG: gDialog = hDlg; return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(hDlg, LOWORD(wParam));
      return TRUE;
    default: return FALSE;
  }
}

// The slider's style option, filled as the slider fills it for painting, to find its thumb
// where the style draws it.
QRect ThumbOf(QSlider* slider) {
  QStyleOptionSlider option;
  // Fills in the widget's size, state and direction; the direction is needed for upsideDown below.
  option.initFrom(slider);
  option.subControls = QStyle::SC_None;
  option.activeSubControls = QStyle::SC_None;
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.tickPosition = slider->tickPosition();
  option.tickInterval = slider->tickInterval();
  // Reads the widget's real direction, so it must come before the line that sets it to
  // left-to-right. A horizontal slider counts as upside down when exactly one of inverted
  // appearance and right-to-left layout holds.
  option.upsideDown = slider->orientation() == Qt::Horizontal
                          ? slider->invertedAppearance() != (option.direction == Qt::RightToLeft)
                          : !slider->invertedAppearance();
  // Mirroring is already expressed by upsideDown; leaving right-to-left here would let the style
  // mirror the thumb a second time.
  option.direction = Qt::LeftToRight;
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.singleStep = slider->singleStep();
  option.pageStep = slider->pageStep();
  if (slider->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

class Gallery : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        layer::resources::RegisterDialog(kGallery, {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0,
                                                    0, 240, 180, "Gallery", "MS Sans Serif", 8, kGalleryItems}));
    // Emptied before the dialog is created, not after, so that WM_INITDIALOG is kept for the test
    // that checks it.
    gRecord.clear();
    dialog_ = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kGallery), nullptr, GalleryProc, 77);
    ASSERT_NE(dialog_, nullptr);
    // Qt gives keyboard focus to widgets of the active window, so without this the focus notices
    // might not come.
    ASSERT_TRUE(ui_test::Activate(dialog_));
    ui_test::Pump();
  }
  void TearDown() override {
    // A test may have destroyed the dialog itself, as the last one does.
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    ui_test::Pump();
  }
  // The notices since the last call.
  Lines Take() {
    // Lets waiting events arrive first, so that late notices count for this call and not for the
    // next.
    ui_test::Pump();
    Lines taken;
    // The swap hands over the record and leaves an empty one behind.
    taken.swap(gRecord);
    return taken;
  }
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }

  HWND dialog_ = nullptr;
};

TEST_F(Gallery, InitDialogNamesTheFirstTabStopAndCarriesTheParameter) {
  // The 77 is the last argument of CreateDialogParamA in SetUp.
  EXPECT_EQ(Take(), (Lines{"WM_INITDIALOG focus 1001 param 77"}));
  EXPECT_TRUE(IsWindowVisible(dialog_));
  EXPECT_FALSE(IsWindowVisible(Item(1061)));
  EXPECT_EQ(GetDlgCtrlID(Item(1060)), 1060);
  EXPECT_EQ(GetParent(Item(1060)), dialog_);
}

TEST_F(Gallery, ButtonsChangeTheirStateBeforeTheyReport) {
  // Throws away WM_INITDIALOG, so the list below starts with the first click.
  Take();
  QTest::mouseClick(WidgetOf(Item(1001)), Qt::LeftButton);
  QTest::mouseClick(WidgetOf(Item(1003)), Qt::LeftButton);
  QTest::mouseClick(WidgetOf(Item(1004)), Qt::LeftButton);
  // This click also unchecks 1003 in the same group, but no notice for 1003 is expected.
  QTest::mouseClick(WidgetOf(Item(1002)), Qt::LeftButton);
  // The second click on the check box clears it, so its notice comes without "checked".
  QTest::mouseClick(WidgetOf(Item(1001)), Qt::LeftButton);
  QTest::mouseClick(WidgetOf(Item(1060)), Qt::LeftButton);
  EXPECT_EQ(Take(), (Lines{"WM_COMMAND 1001 BN_CLICKED checked", "WM_COMMAND 1003 BN_CLICKED checked",
                           "WM_COMMAND 1004 BN_CLICKED checked", "WM_COMMAND 1002 BN_CLICKED checked",
                           "WM_COMMAND 1001 BN_CLICKED", "WM_COMMAND 1060 BN_CLICKED"}));
  // Each radio group keeps one button checked; the groups do not touch each other.
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 1002), BST_CHECKED);
  // 1003 was checked by the second click and lost its mark to 1002, while 1004 in the other group
  // kept its own.
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 1003), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 1004), BST_CHECKED);
  // The program's own changes send nothing.
  CheckRadioButton(dialog_, 1004, 1005, 1005);
  CheckDlgButton(dialog_, 1001, BST_CHECKED);
  // The call above named the range 1004 to 1005, so the mark moved from 1004 to 1005.
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 1004), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 1001), BST_CHECKED);
  EXPECT_EQ(Take(), Lines{});
}

TEST_F(Gallery, TypingAndLeavingAnEdit) {
  Take();
  auto* edit = WidgetAs<QLineEdit>(Item(1010));
  QTest::mouseClick(edit, Qt::LeftButton);
  // Two keys give two pairs of EN_UPDATE and EN_CHANGE, one pair for each character.
  QTest::keyClicks(edit, "12");
  // The click moves the focus first, so EN_KILLFOCUS is expected before BN_CLICKED. A program can
  // thus take over the number before it handles the button.
  QTest::mouseClick(WidgetOf(Item(1060)), Qt::LeftButton);
  EXPECT_EQ(Take(), (Lines{"WM_COMMAND 1010 EN_SETFOCUS", "WM_COMMAND 1010 EN_UPDATE", "WM_COMMAND 1010 EN_CHANGE",
                           "WM_COMMAND 1010 EN_UPDATE", "WM_COMMAND 1010 EN_CHANGE", "WM_COMMAND 1010 EN_KILLFOCUS",
                           "WM_COMMAND 1060 BN_CLICKED"}));
  BOOL ok = FALSE;
  EXPECT_EQ(GetDlgItemInt(dialog_, 1010, &ok, TRUE), 12u);
  EXPECT_TRUE(ok);
  // A single-line edit reports a text the program sets; a multi-line one does not.
  SetDlgItemTextA(dialog_, 1010, "x");
  SetDlgItemTextA(dialog_, 1012, "line 1\r\nline 2");
  EXPECT_EQ(Take(), (Lines{"WM_COMMAND 1010 EN_UPDATE", "WM_COMMAND 1010 EN_CHANGE"}));
  char text[32];
  // The line break counts as two characters: 6 + 2 + 6 = 14.
  EXPECT_EQ(GetDlgItemTextA(dialog_, 1012, text, sizeof text), 14u);
  EXPECT_STREQ(text, "line 1\r\nline 2");
}

TEST_F(Gallery, NumberEditTakesDigitsOnly) {
  auto* edit = WidgetAs<QLineEdit>(Item(1011));
  edit->setFocus();
  // The letter and the minus sign are dropped, and the digits around them join to 42.
  QTest::keyClicks(edit, "4a-2");
  char text[16];
  GetDlgItemTextA(dialog_, 1011, text, sizeof text);
  EXPECT_STREQ(text, "42");
  // The program may still put any text there.
  SetDlgItemInt(dialog_, 1011, static_cast<UINT>(-5), TRUE);
  BOOL ok = FALSE;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog_, 1011, &ok, TRUE)), -5);
  EXPECT_TRUE(ok);
}

TEST_F(Gallery, TrackbarReportsEveryMoveByKeyAndMouse) {
  HWND bar = Item(1040);
  // The range spans 100, from -10 to 90, so a page is 20 by default.
  SendMessageA(bar, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(-10), 90));
  SendMessageA(bar, TBM_SETPOS, TRUE, 10);
  auto* slider = WidgetAs<QSlider>(bar);
  slider->setFocus();
  Take();
  // The three keys run on from 10: one line to 11, one page up to 11 - 20 = -9, and then to the
  // end at 90. Page up means towards the minimum.
  QTest::keyClick(slider, Qt::Key_Right);
  QTest::keyClick(slider, Qt::Key_PageUp);
  QTest::keyClick(slider, Qt::Key_End);
  EXPECT_EQ(Take(), (Lines{"WM_HSCROLL 1040 LINEDOWN 0 at 11", "WM_HSCROLL 1040 ENDTRACK 0 at 11",
                           "WM_HSCROLL 1040 PAGEUP 0 at -9", "WM_HSCROLL 1040 ENDTRACK 0 at -9",
                           "WM_HSCROLL 1040 BOTTOM 0 at 90", "WM_HSCROLL 1040 ENDTRACK 0 at 90"}));
  EXPECT_EQ(SendMessageA(bar, TBM_GETRANGEMIN, 0, 0), -10);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPAGESIZE, 0, 0), 20);  // a fifth of the range

  // Dragging the thumb: a track notice per change, then the final position and the end.
  SendMessageA(bar, TBM_SETPOS, TRUE, 0);
  // Found after the position was set, since the thumb moves with it.
  const QPoint grab = ThumbOf(slider).center();
  QTest::mousePress(slider, Qt::LeftButton, {}, grab);
  // A single jump, so one THUMBTRACK is expected.
  QTest::mouseMove(slider, grab + QPoint(40, 0));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, grab + QPoint(40, 0));
  const Lines drag = Take();
  // Stops the test here if the count is wrong, because the lines below index into the list.
  ASSERT_EQ(drag.size(), 3u);
  // How far 40 pixels reach depends on the style and the width, so the position is read back and
  // not fixed in the test.
  const long pos = SendMessageA(bar, TBM_GETPOS, 0, 0);
  EXPECT_GT(pos, 0);
  EXPECT_EQ(drag[0], "WM_HSCROLL 1040 THUMBTRACK " + std::to_string(pos) + " at " + std::to_string(pos));
  EXPECT_EQ(drag[1], "WM_HSCROLL 1040 THUMBPOSITION " + std::to_string(pos) + " at " + std::to_string(pos));
  EXPECT_EQ(drag[2], "WM_HSCROLL 1040 ENDTRACK 0 at " + std::to_string(pos));

  // A click beside the thumb moves a page towards the click.
  SendMessageA(bar, TBM_SETPOS, TRUE, 0);
  // Near the right end, well away from the thumb, which stands a tenth of the way along for 0 in
  // -10 to 90. One page from 0 gives the expected 20.
  const QPoint right(slider->width() - 3, slider->height() / 2);
  QTest::mouseClick(slider, Qt::LeftButton, {}, right);
  EXPECT_EQ(Take(), (Lines{"WM_HSCROLL 1040 PAGEDOWN 0 at 20", "WM_HSCROLL 1040 ENDTRACK 0 at 20"}));
}

TEST_F(Gallery, UpDownAsksBeforeItMoves) {
  auto arrows = WidgetOf(Item(1050))->findChildren<QToolButton*>();
  // The indexes used below need both arrows; the first found is up and the second down.
  ASSERT_EQ(arrows.size(), 2);
  Take();
  QTest::mouseClick(arrows[0], Qt::LeftButton);  // up: towards the upper end 0, already there
  QTest::mouseClick(arrows[1], Qt::LeftButton);  // down: towards 100
  // UDN_DELTAPOS carries the old position and the wanted change, because it comes before the move
  // and lets the program have its say. At the end of the range the question is still asked, but no
  // THUMBPOSITION follows. ENDTRACK comes in both cases.
  EXPECT_EQ(Take(), (Lines{"UDN_DELTAPOS 1050 pos 0 delta -1", "WM_VSCROLL 1050 ENDTRACK 0 at 0",
                           "UDN_DELTAPOS 1050 pos 0 delta 1", "WM_VSCROLL 1050 THUMBPOSITION 1 at 1",
                           "WM_VSCROLL 1050 ENDTRACK 1 at 1"}));
}

TEST_F(Gallery, ListsReportTheUsersChoiceOnly) {
  HWND combo = Item(1020);
  for (const char* color : {"Red", "Green", "Blue"})
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(color));
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);  // adding selects nothing
  // Gives the Down key a place to start from: it moves the choice from 0 to 1. Like the selection
  // in the list below, it is made before Take, so its notices would not count.
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  HWND list = Item(1030);
  for (const char* size : {"Small", "Large"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size));
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  Take();
  auto* box = WidgetAs<QComboBox>(combo);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Down);
  auto* items = WidgetAs<QListWidget>(list);
  // A list's items are drawn in its viewport, and visualItemRect gives coordinates in that
  // viewport, so the click has to go there and not to the list itself.
  QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->item(1)).center());
  // The combo box loses the focus before the list gets it, and the list has the focus before it
  // reports the new choice.
  EXPECT_EQ(Take(), (Lines{"WM_COMMAND 1020 CBN_SETFOCUS", "WM_COMMAND 1020 CBN_SELCHANGE sel 1",
                           "WM_COMMAND 1020 CBN_KILLFOCUS", "WM_COMMAND 1030 LBN_SETFOCUS",
                           "WM_COMMAND 1030 LBN_SELCHANGE sel 1"}));
}

TEST_F(Gallery, EndDialogHidesAndDestroyReachesTheProcedure) {
  Take();
  QTest::mouseClick(WidgetOf(Item(IDOK)), Qt::LeftButton);
  // EndDialog, called by the procedure, hides this modeless dialog but does not destroy it, so the
  // program still has to call DestroyWindow.
  EXPECT_FALSE(IsWindowVisible(dialog_));
  DestroyWindow(dialog_);
  // IDOK is 1. WM_DESTROY comes from the explicit DestroyWindow, so it stands after the click.
  EXPECT_EQ(Take(), (Lines{"WM_COMMAND 1 BN_CLICKED", "WM_DESTROY"}));
  EXPECT_FALSE(IsWindow(dialog_));
}

}  // namespace
