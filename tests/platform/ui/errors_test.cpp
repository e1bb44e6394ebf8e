// Mistakes between a template and its program are reported clearly and fail the call.

#include "layer/dialog_templates.h"
#include "ui_test.h"

namespace {

using layer::resources::DialogItem;

// The button and the edit share 1000, which is the mistake to be reported. The two labels share
// IDC_STATIC as well, but the expected message names 1000.
const DialogItem kTwice[] = {
    {"BUTTON", BS_PUSHBUTTON | WS_VISIBLE, 4, 4, 40, 14, 1000, "One"},
    {"STATIC", SS_LEFT | WS_VISIBLE, 4, 20, 40, 8, IDC_STATIC, "Label"},
    {"STATIC", SS_LEFT | WS_VISIBLE, 4, 30, 40, 8, IDC_STATIC, "Label too"},
    {"EDIT", WS_VISIBLE, 4, 40, 40, 12, 1000, ""},
};

// The template itself is well formed, so the failure comes when the control is made and not when
// the dialog is registered.
const DialogItem kUnknownClass[] = {{"NoSuchClass", WS_VISIBLE, 4, 4, 40, 14, 1000, ""}};

const DialogItem kOne[] = {{"EDIT", WS_VISIBLE, 4, 4, 40, 12, 1000, ""}};

INT_PTR CALLBACK Quiet(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

TEST(DialogErrors, ATemplateNamingAnIdTwiceIsRefused) {
  // Capturing starts before the registration, so a report from any of the three calls is caught.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(layer::resources::RegisterDialog("TWICE", {WS_POPUP, 0, 0, 60, 60, "Twice", nullptr, 8, kTwice}));
  // The two calls fail in different ways: the modal one returns -1, since 0 could be a result
  // given to EndDialog, and the modeless one a null handle.
  EXPECT_EQ(DialogBoxParamA(nullptr, "twice", nullptr, Quiet, 0), -1);  // names ignore case
  EXPECT_EQ(CreateDialogParamA(nullptr, "TWICE", nullptr, Quiet, 0), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("dialog template TWICE names control id 1000 twice"), std::string::npos) << err;
}

TEST(DialogErrors, MissingTemplatesAndClassesFailTheCall) {
  layer::resources::RegisterDialog(950, {WS_POPUP, 0, 0, 60, 60, "Bad", nullptr, 8, kUnknownClass});
  testing::internal::CaptureStderr();
  // The first number has no template; the second has one whose control cannot be made. Both end in
  // -1, so the messages checked below tell them apart.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(4242), nullptr, Quiet, 0), -1);
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(950), nullptr, Quiet, 0), -1);
  PROPSHEETPAGEA page{};
  page.dwSize = sizeof page;
  page.pszTemplate = "NOPAGE";
  page.pfnDlgProc = Quiet;
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  // This flag makes the sheet read ppsp, an array of page structures, instead of an array of page
  // handles.
  header.dwFlags = PSH_PROPSHEETPAGE;
  header.nPages = 1;
  header.ppsp = &page;
  EXPECT_EQ(PropertySheetA(&header), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("dialog template 4242 is not registered"), std::string::npos) << err;
  EXPECT_NE(err.find("control 1000 of class \"NoSuchClass\" could not be made"), std::string::npos) << err;
  EXPECT_NE(err.find("dialog template NOPAGE is not registered"), std::string::npos) << err;
}

TEST(DialogErrors, AMessageToAControlThatDoesNotExistFails) {
  layer::resources::RegisterDialog(951, {WS_POPUP, 0, 0, 60, 60, "One", nullptr, 8, kOne});
  HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(951), nullptr, Quiet, 0);
  ASSERT_NE(dialog, nullptr);
  testing::internal::CaptureStderr();
  // Filled beforehand, like ok below, so the test sees that a failed call clears the caller's
  // output and does not leave an old value in it.
  char text[8] = "x";
  // Each call uses an id of its own, 1001 to 1005, so every expected message can come from just
  // one of them.
  EXPECT_EQ(SendDlgItemMessageA(dialog, 1001, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_FALSE(SetDlgItemTextA(dialog, 1002, "a"));
  EXPECT_EQ(GetDlgItemTextA(dialog, 1003, text, sizeof text), 0u);
  EXPECT_STREQ(text, "");
  BOOL ok = TRUE;
  EXPECT_EQ(GetDlgItemInt(dialog, 1004, &ok, TRUE), 0u);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(CheckDlgButton(dialog, 1005, BST_CHECKED));
  const std::string err = testing::internal::GetCapturedStderr();
  for (const char* expected :
       {"SendDlgItemMessageA: the dialog has no control 1001", "SetDlgItemTextA: the dialog has no control 1002",
        "GetDlgItemTextA: the dialog has no control 1003", "GetDlgItemInt: the dialog has no control 1004",
        "CheckDlgButton: the dialog has no control 1005"})
    EXPECT_NE(err.find(expected), std::string::npos) << expected;
  // No Windows call lies between the failing calls and this line, so the error is the one they
  // left.
  EXPECT_EQ(GetLastError(), 1421u);
  DestroyWindow(dialog);
  // The handle is stale after DestroyWindow, and ending it must fail instead of touching the
  // dialog that is gone.
  EXPECT_FALSE(EndDialog(dialog, 1));
}

}  // namespace
