// The process entry of a screen saver program: the program supplies ScreenSaverProc,
// ScreenSaverConfigureDialog and RegisterDialogClasses.

#include "layer/host.h"
#include "win/scrnsave.h"

namespace {

INT_PTR CALLBACK ConfigureDialog(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return ScreenSaverConfigureDialog(hDlg, message, wParam, lParam);
}

BOOL RegisterClasses(HANDLE instance) { return RegisterDialogClasses(instance); }

}  // namespace

int main(int argc, char** argv) {
  return layer::host::RunScreenSaver(argc, argv, {ScreenSaverProc, ConfigureDialog, RegisterClasses});
}
