#pragma once
// Scripted answers for a dialog or property sheet just made (dialog_script.cpp).

#include "win/user.h"

namespace layer::win32 {

// With SAVERS_ANSWERS set, the dialog takes the answers one by one from now on.
void StartDialogScript(HWND dialog);

}  // namespace layer::win32
