// What Quor30 sets up before the screen saver library runs: its compiled-in resources.

#include "resources/quorvel_data.h"
#include "win/scrnsave.h"

void ScreenSaverStartup() { RegisterQuorvelResources(); }
