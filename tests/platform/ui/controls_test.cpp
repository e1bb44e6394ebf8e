// Control messages whose answers the programs rely on: list and combo box contents and
// searches, trackbar and up-down ranges, and GetDlgItemInt's reading of numbers.

#include "layer/dialog_templates.h"
#include "param_name.h"
#include "ui_test.h"

namespace {

using layer::resources::DialogItem;

// The tests reach these controls by id, 10 to 15. Combo 10 has an edit field and sorts its items,
// while combo 11 and list box 12 have no sort style and keep the order in which items were added.
// Tests that check an index depend on that difference.
const DialogItem kItems[] = {
    {"COMBOBOX", CBS_DROPDOWN | CBS_SORT | WS_VISIBLE, 4, 4, 80, 60, 10, ""},
    {"COMBOBOX", CBS_DROPDOWNLIST | WS_VISIBLE, 4, 20, 80, 60, 11, ""},
    {"LISTBOX", WS_VISIBLE, 4, 36, 80, 40, 12, ""},
    {"EDIT", WS_VISIBLE, 90, 4, 60, 12, 13, ""},
    {TRACKBAR_CLASSA, WS_VISIBLE, 90, 20, 80, 16, 14, ""},
    {UPDOWN_CLASSA, WS_VISIBLE, 90, 40, 10, 16, 15, ""},
};

// TRUE for WM_INITDIALOG lets the dialog manager set the default focus; FALSE leaves other
// messages to default processing.
INT_PTR CALLBACK Quiet(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

// A new dialog is built for each test, so items and positions do not carry over. It is modeless
// and no message loop runs: the tests send messages straight to the controls and check the results
// at once.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration has to come before creation, which finds the template by the same number, 901.
    layer::resources::RegisterDialog(901, {WS_POPUP, 0, 0, 200, 100, "Controls", nullptr, 8, kItems});
    dialog_ = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(901), nullptr, Quiet, 0);
    // A fatal failure here skips the test body, which would otherwise send messages to a null
    // window.
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override { DestroyWindow(dialog_); }
  // The pointer serves both ways: CB_ADDSTRING reads text through it, CB_GETLBTEXT and LB_GETTEXT
  // write through it. For those two it must point to a writable buffer, although the parameter is
  // const.
  LRESULT Send(int id, UINT msg, WPARAM wParam = 0, const char* text = nullptr) {
    return SendDlgItemMessageA(dialog_, id, msg, wParam, reinterpret_cast<LPARAM>(text));
  }
  LRESULT SendValue(int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendDlgItemMessageA(dialog_, id, msg, wParam, lParam);
  }
  std::string ComboText(int id, int index) {
    // CB_GETLBTEXT is given no buffer size, so each item read here must fit in 63 characters and a
    // terminator.
    char text[64] = "";
    if (Send(id, CB_GETLBTEXT, index, text) == CB_ERR) return "<err>";
    return text;
  }
  HWND dialog_ = nullptr;
};

TEST_F(Controls, SortedComboKeepsOrderWithoutRegardToCaseAndFindsExactNames) {
  for (const char* name : {"blue", "Scratch", "Blue Sky", "apple", "Blue"}) Send(10, CB_ADDSTRING, 0, name);
  EXPECT_EQ(Send(10, CB_GETCOUNT), 5);
  // "blue" and "Blue" are equal without case, so they stay in the order they were added.
  const char* const order[] = {"apple", "blue", "Blue", "Blue Sky", "Scratch"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ComboText(10, i), order[i]);
  // A start index of -1 searches from the first item.
  EXPECT_EQ(Send(10, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "BLUE SKY"), 3);
  EXPECT_EQ(Send(10, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "Blu"), CB_ERR);
  // Item 1 is "blue" itself, but the search begins at item 2, where "Blue" matches without regard
  // to case.
  EXPECT_EQ(Send(10, CB_FINDSTRINGEXACT, 1, "blue"), 2);  // searches after the start index, wrapping
  // Unlike the exact search, CB_FINDSTRING accepts a prefix, so "SCR" finds "Scratch".
  EXPECT_EQ(Send(10, CB_FINDSTRING, static_cast<WPARAM>(-1), "SCR"), 4);
  EXPECT_EQ(Send(10, CB_GETLBTEXTLEN, 3), 8);
  EXPECT_EQ(Send(10, CB_GETLBTEXTLEN, 5), CB_ERR);
  EXPECT_EQ(Send(10, CB_INSERTSTRING, 0, "zzz"), 0);  // inserting does not sort
  // The result is the number of items left: five plus "zzz" makes six, less one is five.
  EXPECT_EQ(Send(10, CB_DELETESTRING, 0), 5);
  EXPECT_EQ(Send(10, CB_DELETESTRING, 9), CB_ERR);

  // The edit field of a drop-down: its own text, replaced by a selection, kept by additions.
  SetDlgItemTextA(dialog_, 10, "Scratch");
  Send(10, CB_ADDSTRING, 0, "Night");
  char text[32];
  GetDlgItemTextA(dialog_, 10, text, sizeof text);
  EXPECT_STREQ(text, "Scratch");
  EXPECT_EQ(Send(10, CB_SETCURSEL, 1), 1);
  GetDlgItemTextA(dialog_, 10, text, sizeof text);
  EXPECT_STREQ(text, "blue");
  // An index out of range also clears the selection made above, so CB_GETCURSEL then reports none.
  EXPECT_EQ(Send(10, CB_SETCURSEL, 99), CB_ERR);
  EXPECT_EQ(Send(10, CB_GETCURSEL), CB_ERR);
  Send(10, CB_RESETCONTENT);
  EXPECT_EQ(Send(10, CB_GETCOUNT), 0);
}

TEST_F(Controls, ItemDataAndSelectionOfListsAndDropDownLists) {
  for (const char* name : {"None", "Slight", "Moderate"}) Send(11, CB_ADDSTRING, 0, name);
  EXPECT_EQ(ComboText(11, 2), "Moderate");  // not sorted
  EXPECT_EQ(SendValue(11, CB_SETITEMDATA, 2, 5), CB_OKAY);
  EXPECT_EQ(SendValue(11, CB_GETITEMDATA, 2, 0), 5);
  // Three items have the indexes 0 to 2, so 3 is the first invalid one.
  EXPECT_EQ(SendValue(11, CB_SETITEMDATA, 3, 5), CB_ERR);
  EXPECT_EQ(Send(11, CB_GETCURSEL), CB_ERR);
  Send(11, CB_SETCURSEL, 1);
  char text[32];
  // Without an edit field, the window text of the drop-down list is its selected item.
  GetDlgItemTextA(dialog_, 11, text, sizeof text);
  EXPECT_STREQ(text, "Slight");

  for (const char* mode : {"640x480", "800x600"}) Send(12, LB_ADDSTRING, 0, mode);
  EXPECT_EQ(SendValue(12, LB_SETITEMDATA, 1, 1234), LB_OKAY);
  EXPECT_EQ(SendValue(12, LB_GETITEMDATA, 1, 0), 1234);
  EXPECT_EQ(Send(12, LB_GETCURSEL), LB_ERR);
  EXPECT_EQ(Send(12, LB_SETCURSEL, 0), 0);
  EXPECT_EQ(Send(12, LB_GETCURSEL), 0);
  // The result is the length without the terminator, 7 for "800x600".
  EXPECT_EQ(Send(12, LB_GETTEXT, 1, text), 7);
  EXPECT_STREQ(text, "800x600");
  EXPECT_EQ(Send(12, LB_GETCOUNT), 2);
  Send(12, LB_RESETCONTENT);
  EXPECT_EQ(Send(12, LB_GETCOUNT), 0);
}

TEST_F(Controls, TrackbarAndUpDownRanges) {
  // The low word is the minimum and the high word the maximum. The cast keeps the bits of -100 in
  // 16 bits, to be read back as a signed value.
  SendValue(14, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(-100), 100));
  SendValue(14, TBM_SETPOS, TRUE, 500);
  EXPECT_EQ(SendValue(14, TBM_GETPOS, 0, 0), 100);  // clamped
  SendValue(14, TBM_SETRANGEMAX, TRUE, 50);
  EXPECT_EQ(SendValue(14, TBM_GETPOS, 0, 0), 50);
  // The message returns the previous page size. Until one is set it is a fifth of the range: -100
  // to 50 spans 150, which gives 30.
  EXPECT_EQ(SendValue(14, TBM_SETPAGESIZE, 0, 7), 30);
  SendValue(14, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
  EXPECT_EQ(SendValue(14, TBM_GETPAGESIZE, 0, 0), 7);  // kept once set

  EXPECT_EQ(SendValue(15, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));  // upper 0, lower 100
  // The low word is the upper limit, 10, and the high word the lower one, 1, so a position of 40
  // is cut to 10.
  SendValue(15, UDM_SETRANGE, 0, MAKELONG(10, 1));
  SendValue(15, UDM_SETPOS, 0, MAKELONG(40, 0));
  // Only the low word holds the position; the high word reports an error and is left out of the
  // comparison.
  EXPECT_EQ(LOWORD(static_cast<DWORD>(SendValue(15, UDM_GETPOS, 0, 0))), 10);
}

// One text and the expected reading of it. A negative result is stored as its unsigned bit
// pattern, since GetDlgItemInt returns a UINT.
struct IntCase {
  const char* text;
  BOOL isSigned;
  UINT value;
  BOOL translated;
};

class DialogInts : public Controls, public ::testing::WithParamInterface<IntCase> {};

TEST_P(DialogInts, ReadsAsWindowsDoes) {
  const IntCase& c = GetParam();
  SetDlgItemTextA(dialog_, 13, c.text);
  // -1 is neither TRUE nor FALSE, so a call that leaves the flag unwritten fails the check below.
  BOOL translated = -1;
  EXPECT_EQ(GetDlgItemInt(dialog_, 13, &translated, c.isSigned), c.value) << c.text;
  EXPECT_EQ(translated, c.translated) << c.text;
}

// The cases sit on both sides of the limits: 4294967295 is the largest unsigned value and one more
// fails, while 2147483648 is too large for a signed reading but -2147483648 still fits. "12abc" is
// refused whole, not read as 12.
INSTANTIATE_TEST_SUITE_P(
    Texts, DialogInts,
    ::testing::Values(IntCase{"42", FALSE, 42, TRUE}, IntCase{"  17  ", TRUE, 17, TRUE},
                      IntCase{"-5", TRUE, static_cast<UINT>(-5), TRUE}, IntCase{"-5", FALSE, 0, FALSE},
                      IntCase{"", TRUE, 0, FALSE}, IntCase{"12abc", TRUE, 0, FALSE}, IntCase{"abc", FALSE, 0, FALSE},
                      IntCase{"4294967295", FALSE, 4294967295u, TRUE}, IntCase{"4294967296", FALSE, 0, FALSE},
                      IntCase{"2147483648", TRUE, 0, FALSE}, IntCase{"-2147483648", TRUE, 0x80000000u, TRUE}),
    [](const auto& p) {
      // "-5" occurs twice, so the signed or unsigned prefix helps to tell the two test names
      // apart.
      return support::CaseName(std::string(p.param.isSigned ? "signed " : "unsigned ") + p.param.text, p.index);
    });

}  // namespace
