// The process entry: the resources first, then the screen saver library.

#include "layer/host.h"
#include "resources/quorvel_data.h"
#include "saver.h"

namespace {

INT_PTR CALLBACK ConfigureDialog(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return ScreenSaverConfigureDialog(dlg, message, wParam, lParam);
}

BOOL RegisterClasses(HANDLE instance) { return RegisterDialogClasses(instance); }

}  // namespace

int main(int argc, char** argv) {
  RegisterQuorvelResources();
  return layer::host::RunScreenSaver(argc, argv, {ScreenSaverProc, ConfigureDialog, RegisterClasses});
}
