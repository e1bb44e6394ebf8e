// Registers this library's control classes and the dialog class with the host's class table.

#include "host/classes.h"

#include <mutex>

#include "host/app.h"
#include "ui_classes.h"
#include "win/commctrl.h"

namespace layer::ui {
namespace {

// Only the name, factory and cursor differ between control classes; ControlProc serves them all.
// CS_GLOBALCLASS makes the class usable whichever module instance creates the window.
void AddControl(const char* name, host::detail::ControlFactory factory, LPCSTR cursor = IDC_ARROW) {
  host::detail::WindowClass cls;
  cls.name = name;
  cls.proc = host::detail::ControlProc;
  cls.control = factory;
  cls.cursor = LoadCursorA(nullptr, cursor);
  cls.style = CS_GLOBALCLASS;
  host::detail::AddSystemClass(std::move(cls));
}

}  // namespace

// Repeated calls cost little: call_once registers the table on the first one, and callers from
// several threads wait until it is complete.
void EnsureClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    host::detail::App();  // cursors are toolkit objects
    AddControl("BUTTON", MakeButton);
    AddControl("STATIC", MakeStatic);
    AddControl("EDIT", MakeNotifyingEdit, IDC_IBEAM);
    AddControl("LISTBOX", MakeListBox);
    AddControl("COMBOBOX", MakeComboBox);
    AddControl(TRACKBAR_CLASSA, MakeTrackbar);
    AddControl(UPDOWN_CLASSA, MakeUpDown);
    AddControl(WC_TABCONTROLA, MakeTabControl);
    host::detail::WindowClass dialog;
    dialog.name = "#32770";
    dialog.proc = DialogWindowProc;
    // Reserves the extra bytes that hold DWL_DLGPROC and DWL_MSGRESULT, which DialogWindowProc
    // reads on its way to the dialog procedure.
    dialog.windowExtra = DLGWINDOWEXTRA;
    dialog.cursor = LoadCursorA(nullptr, IDC_ARROW);
    dialog.background = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    dialog.style = CS_GLOBALCLASS | CS_SAVEBITS;
    host::detail::AddSystemClass(std::move(dialog));
  });
}

}  // namespace layer::ui

void InitCommonControls() { layer::ui::EnsureClasses(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  // The size must match exactly. Which classes the caller asks for is not looked at: all of them
  // are registered.
  if (picce == nullptr || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  layer::ui::EnsureClasses();
  return TRUE;
}
