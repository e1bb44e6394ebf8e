// What Oruma.SCR sets up before the screen saver library runs: its resources; the modules in
// the module table; the 256-colour palette display its windows get from the start; the Windows
// programs it starts by name, mapped to the desktop's tools; the setup wizard's dialogs.

#include "layer/host.h"
#include "layer/shell_mapping.h"
#include "modules/modules.h"
#include "resources/resources.h"
#include "setup/setup.h"
#include "win/scrnsave.h"

void ScreenSaverStartup() {
  RegisterOrumaResources();
  SetModuleRegistration(RegisterModules);
  layer::sys::InstallShellMapping();  // setup's "Configure" opens the desktop's display settings
  layer::host::SetDisplayKind(layer::gfx::DisplayKind::Palette8);
  RegisterSetupDialogs();
}
