#pragma once
// Oruma's resources: the saver's description (string 1), its icons, the dialog templates of
// the configuration pages and the empty configuration dialog the screen saver library asks for.

// Registers every template; called once before the screen saver library runs.
void RegisterOrumaResources();
