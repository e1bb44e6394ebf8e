#pragma once
// The configuration of a saver without a template of its own (one that opens a sheet of its
// own): a hidden dialog whose procedure runs at WM_INITDIALOG and is then told OK. Plain
// Windows calls, shared by the Linux and the Windows builds.

#include "win/user.h"

namespace layer::host::detail {

INT_PTR RunHiddenConfigureDialog(HWND owner, int templateId, DLGPROC proc);

}  // namespace layer::host::detail
