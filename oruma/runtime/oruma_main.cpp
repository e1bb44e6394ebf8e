// The process entry of Oruma.SCR: the resources first; the saver draws on a 256-colour palette
// display, which its windows get from the start; the Windows programs it starts by name map to
// the desktop's tools; then the screen saver library runs.

#include "layer/end_signals.h"
#include "layer/host.h"
#include "layer/shell_mapping.h"
#include "resources/resources.h"
#include "setup.h"
#include "win/scrnsave.h"

namespace {

INT_PTR CALLBACK ConfigureDialog(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return ScreenSaverConfigureDialog(hDlg, message, wParam, lParam);
}

BOOL RegisterClasses(HANDLE instance) { return RegisterDialogClasses(instance); }

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = layer::host::AnswerTerminalSwitches(argc, argv)) return *answered;
  layer::StartWindowProgram();  // before the display kind starts the toolkit
  RegisterOrumaResources();
  layer::sys::InstallShellMapping();  // setup's "Configure" opens the desktop's display settings
  layer::host::SetDisplayKind(layer::gfx::DisplayKind::Palette8);
  RegisterSetupDialogs();
  return layer::host::RunScreenSaver(argc, argv, {ScreenSaverProc, ConfigureDialog, RegisterClasses});
}
