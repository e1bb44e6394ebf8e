// UnInstall: removes the Orumatic Screen Saver and everything its setup created, in a fixed
// order, after one confirmation. Every step runs whatever the earlier steps achieved; nothing
// is reported but the completion.

#include <cstdio>
#include <cstring>

#include "win/files.h"
#include "win/findwindow.h"
#include "win/profile.h"
#include "win/registry.h"
#include "win/shell.h"
#include "win/system.h"
#include "win/user.h"

namespace {

const char SaverKey[] = "Control Panel\\%s";
const char SaverName[] = "Screen Saver.Oruma";
const char ShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The per-module screen savers of earlier releases, 32-bit editions first, then 16-bit ones,
// each group in the module order Cyclic, Pattern, Polygon, Stain, Plasma, Star, Vortex, Bezier.
const char* const EarlierSaverFiles[16] = {
    "Cyclic32.SCR", "Pattrn32.SCR", "Polygn32.SCR", "Stain32.SCR",  "Plasma32.SCR", "Star32.SCR",
    "Vortex32.SCR", "Bezier32.SCR", "Cyclic16.SCR", "Pattrn16.SCR", "Polygn16.SCR", "Stain16.SCR",
    "Plasma16.SCR", "Star16.SCR",   "Vortex16.SCR", "Bezier16.SCR",
};

const char* const OlderLauncherTitles[3] = {
    "Screen Saver Skedo",
    "Screen Saver Skedo V1.5",
    "Screen Saver Skedo V2.5",
};

// How long to wait for one older launcher window to go away, in 100 ms checks.
const int LauncherWaitChecks = 100;

// folder + "\" + name into a path buffer; FALSE when it would not fit, so that a cut path
// never names another file.
BOOL JoinPath(char (&path)[MAX_PATH], const char* folder, const char* name) {
  const int n = std::snprintf(path, MAX_PATH, "%s\\%s", folder, name);
  return n >= 0 && n < MAX_PATH;
}

void DeleteIn(const char* folder, const char* name) {
  char path[MAX_PATH];
  if (JoinPath(path, folder, name)) DeleteFileA(path);
}

// Reads a Shell Folders value ("Desktop", "Startup") into a buffer of MAX_PATH bytes.
BOOL ReadShellFolder(const char* value, char* folder) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, ShellFoldersKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  DWORD type = 0;
  DWORD size = MAX_PATH;
  std::memset(folder, 0, MAX_PATH);
  LONG result = RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(folder), &size);
  RegCloseKey(key);
  folder[MAX_PATH - 1] = '\0';
  return result == ERROR_SUCCESS && folder[0] != '\0';
}

}  // namespace

void RemoveSaverFiles(const char* folder) {
  DeleteIn(folder, "Skedo.EXE");
  for (const char* name : EarlierSaverFiles) DeleteIn(folder, name);
  DeleteIn(folder, "Oruma.SCR");
}

void RemoveQuickLauncher() {
  char startup[MAX_PATH];
  if (!ReadShellFolder("Startup", startup)) return;

  for (const char* title : OlderLauncherTitles) {
    HWND window = FindWindowA(nullptr, title);
    if (window) PostMessageA(window, WM_CLOSE, 0, 0);
  }
  for (const char* title : OlderLauncherTitles) {
    for (int check = 0; check < LauncherWaitChecks && FindWindowA(nullptr, title); ++check) Sleep(100);
  }
  DeleteIn(startup, "Skedo.EXE");
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATH, startup, nullptr);
}

void RemoveDesktopUtility() {
  char desktop[MAX_PATH];
  if (!ReadShellFolder("Desktop", desktop)) return;
  char path[MAX_PATH];
  if (!JoinPath(path, desktop, "ORMX.EXE")) return;
  DeleteFileA(path);
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATH, path, nullptr);
}

void RemoveDesktopSettingsFolder() {
  char desktop[MAX_PATH];
  if (!ReadShellFolder("Desktop", desktop)) return;
  char folder[MAX_PATH];
  char pattern[MAX_PATH];
  if (!JoinPath(folder, desktop, "ORMX - Saved Settings") || !JoinPath(pattern, folder, "*.ORU")) return;

  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteIn(folder, found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder);  // stays when it still holds other files
}

void RemoveSettingsFileType() {
  const char* const keys[] = {
      ".ORU", "Oruma\\shell\\open\\command", "Oruma\\shell\\open", "Oruma\\shell", "Oruma\\DefaultIcon", "Oruma",
  };
  for (const char* key : keys) RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (MessageBoxA(nullptr, "Are you sure you want to UnInstall the Orumatic Screen Saver from your system?",
                  "UnInstall", MB_YESNO | MB_ICONQUESTION) == IDNO)
    return 0;

  char systemFolder[MAX_PATH];
  char windowsFolder[MAX_PATH];
  GetSystemDirectoryA(systemFolder, MAX_PATH);
  GetWindowsDirectoryA(windowsFolder, MAX_PATH);

  RemoveSaverFiles(systemFolder);
  RemoveSaverFiles(windowsFolder);

  char saverKey[MAX_PATH];
  std::snprintf(saverKey, sizeof saverKey, SaverKey, SaverName);  // a fixed name: always fits
  RegDeleteTreeA(HKEY_CURRENT_USER, saverKey);

  RemoveQuickLauncher();
  RemoveDesktopUtility();
  RemoveDesktopSettingsFolder();
  RemoveSettingsFileType();
  WritePrivateProfileStringA("BOOT", "SCRNSAVE.EXE", "(None)", "SYSTEM.INI");

  return MessageBoxA(nullptr, "The Orumatic Screen Saver has been UnInstalled.", "Uninstall Complete",
                     MB_ICONINFORMATION);
}
