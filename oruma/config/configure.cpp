// The configuration dialog. Its pages are not built yet: the dialog closes as soon as it
// opens, and the saver keeps its stored settings. Under a name containing "SETUP.EXE" the
// setup wizard runs instead, on the settings prepared as for the configuration.

#include "module_table.h"
#include "palette_engine.h"
#include "saver.h"
#include "settings_store.h"
#include "setup.h"
#include "win/dialog.h"
#include "win/scrnsave.h"

BOOL WINAPI ScreenSaverConfigureDialog(HWND hDlg, UINT, WPARAM, LPARAM) {
  static bool shown = false;
  if (shown) return TRUE;
  shown = true;
  if (RunningAsSetup()) {
    Palette = CreatePaletteAnimator(nullptr);
    WriteRegistryDword(HKEY_CURRENT_USER, "Software\\Oruma", "Current Version", REG_DWORD, SaverVersion);
    LoadModules();
    RunSetupWizard(hDlg);
    DestroyPaletteAnimator(Palette);
    Palette = nullptr;
  }
  EndDialog(hDlg, 0);
  return FALSE;
}
