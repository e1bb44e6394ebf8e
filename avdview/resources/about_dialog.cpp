// The about box, dialog 403.

#include "../avdview.h"
#include "layer/dialog_templates.h"
#include "resource.h"
#include "win/dialog.h"

namespace {

// "#401" refers to the icon by its number, IDI_AVDICON. The button's IDOK is the command that
// AboutDlgProc closes on, so the two must stay matched.
const layer::resources::DialogItem kAboutItems[] = {
    {"STATIC", SS_ICON | WS_VISIBLE, 8, 8, 20, 20, IDC_STATIC, "#401"},
    {"STATIC", SS_LEFT | WS_VISIBLE, 36, 10, 130, 16, IDC_STATIC,
     "A simple utility for displaying the contents of AVD files."},
    {"BUTTON", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 66, 34, 40, 14, IDOK, "OK"},
};

}  // namespace

// Must run before ShowAboutBox asks for the dialog by the same number; WinMain calls it at the
// start.
void RegisterAvdViewDialogs() {
  layer::resources::RegisterDialog(IDD_ABOUTBOX, {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 174, 54,
                                                  "About AVDView", "MS Sans Serif", 8, kAboutItems});
}
