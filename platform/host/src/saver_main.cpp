// The process entry of a screen saver program: the program supplies ScreenSaverProc,
// ScreenSaverConfigureDialog and RegisterDialogClasses, and may supply ScreenSaverStartup.

#include "layer/host.h"
#include "win/scrnsave.h"

// A program without a startup of its own: its definition, where it has one, takes the place
// of this one at link time.
[[gnu::weak]] void ScreenSaverStartup() {}

namespace {

INT_PTR CALLBACK ConfigureDialog(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return ScreenSaverConfigureDialog(hDlg, message, wParam, lParam);
}

BOOL RegisterClasses(HANDLE instance) { return RegisterDialogClasses(instance); }

}  // namespace

int main(int argc, char** argv) {
  return layer::host::RunScreenSaver(argc, argv,
                                     {ScreenSaverProc, ConfigureDialog, RegisterClasses, ScreenSaverStartup});
}
