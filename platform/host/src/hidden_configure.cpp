/*
 * Runs a dialog procedure without showing a dialog: it creates an empty pop-up window without
 * WS_VISIBLE, calls the procedure directly with WM_INITDIALOG and then IDOK, and destroys the
 * window if it still exists.
 */
#include "hidden_configure.h"

#include "layer/automation.h"

namespace layer::host::detail {

INT_PTR RunHiddenConfigureDialog(HWND owner, int templateId, DLGPROC proc) {
  HWND dialog = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 0, 0, owner, nullptr, nullptr, nullptr);
  if (dialog == nullptr || proc == nullptr) return -1;
  proc(dialog, WM_INITDIALOG, 0, 0);
  if (IsWindow(dialog)) proc(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  automation::LogUi(automation::JsonRecord("dialog").Number("template", templateId).Text("answer", "ok"));
  return IDOK;
}

}  // namespace layer::host::detail
