// Temporary: the settings-file operations the main page calls, doing nothing until the
// settings-files code lands beside ImportSettingsFile. Delete this file then.

#include "settings_file.h"

int ExportSettingsFile(const char*) { return 0; }

int ImportSettingsFileInteractive(HWND, char*) { return 0; }

void ImportSettingsFolder(const char*) {}
