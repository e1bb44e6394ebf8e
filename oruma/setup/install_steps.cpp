// The installation's steps: the files, registry values, INI key and shell objects setup
// creates. Every step but the saver's own copy is skipped silently when it cannot be done.

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "runtime/registry_values.h"
#include "runtime/settings_file.h"
#include "runtime/settings_store.h"
#include "setup/setup.h"
#include "win/files.h"
#include "win/findwindow.h"
#include "win/process.h"
#include "win/profile.h"
#include "win/shell.h"
#include "win/system.h"
#include "win/user.h"

namespace {

const char ShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char SettingsFolderName[] = "ORMX - Saved Settings";

// Launchers of this and earlier releases: by title, then this release's by class.
const char* const LauncherTitles[4] = {
    "Screen Saver Skedo",
    "Screen Saver Skedo V1.5",
    "Screen Saver Skedo V2.5",
    "Oruma 2.5 / SS Skedo",
};
const char LauncherClass[] = "SS Skedo v3.0";
// How long to wait for one launcher window to go away, in 100 ms checks.
const int LauncherWaitChecks = 100;

// Formats into a path buffer; false when the path would not fit, so that a cut path never
// names another file.
template <typename... Args>
bool FormatPath(char (&path)[MAX_PATH], const char* format, Args... args) {
  const int n = std::snprintf(path, MAX_PATH, format, args...);
  return n >= 0 && n < MAX_PATH;
}

bool RunningExecutable(char (&path)[MAX_PATH]) {
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return n > 0 && n < MAX_PATH;
}

// The system folder followed by "\ORUMA.SCR".
bool InstalledSaverPath(char (&path)[MAX_PATH]) {
  char system[MAX_PATH];
  const UINT n = GetSystemDirectoryA(system, MAX_PATH);
  return n > 0 && n < MAX_PATH && FormatPath(path, "%s\\ORUMA.SCR", system);
}

// Reads a Shell Folders value ("Desktop", "Startup") into a buffer of MAX_PATH bytes.
bool ReadShellFolder(const char* value, char (&folder)[MAX_PATH]) {
  RegKey key;
  if (!key.Open(HKEY_CURRENT_USER, ShellFoldersKey, KEY_READ)) return false;
  std::memset(folder, 0, MAX_PATH);
  DWORD size = MAX_PATH;
  const LONG result = RegQueryValueExA(key.get(), value, nullptr, nullptr, reinterpret_cast<LPBYTE>(folder), &size);
  folder[MAX_PATH - 1] = '\0';
  return result == ERROR_SUCCESS && folder[0] != '\0';
}

void CloseLaunchers() {
  for (const char* title : LauncherTitles)
    if (HWND window = FindWindowA(nullptr, title)) PostMessageA(window, WM_CLOSE, 0, 0);
  if (HWND window = FindWindowA(LauncherClass, nullptr)) PostMessageA(window, WM_CLOSE, 0, 0);
  for (const char* title : LauncherTitles)
    for (int check = 0; check < LauncherWaitChecks && FindWindowA(nullptr, title); ++check) Sleep(100);
  for (int check = 0; check < LauncherWaitChecks && FindWindowA(LauncherClass, nullptr); ++check) Sleep(100);
}

}  // namespace

bool IsExistingDirectory(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

BOOL CopyBesideFile(const char* fileName, const char* targetFolder) {
  if (!IsExistingDirectory(targetFolder)) return FALSE;
  char folder[MAX_PATH];
  char source[MAX_PATH];
  char target[MAX_PATH];
  if (!ExecutableFolder(folder) || !FormatPath(source, "%s%s", folder, fileName) ||
      !FormatPath(target, "%s\\%s", targetFolder, fileName))
    return FALSE;
  // Setup run from the installation folder itself: the file is already in place.
  if (lstrcmpiA(source, target) == 0) return TRUE;
  return CopyFileA(source, target, FALSE);
}

BOOL CopyInstallFiles(const char* directory) {
  WriteSaverValue("OrumaDir", directory);
  ImportSettingsFolder(directory);

  char self[MAX_PATH];
  char saver[MAX_PATH];
  BOOL copied = FALSE;
  if (RunningExecutable(self) && InstalledSaverPath(saver)) {
    // Setup started as the installed saver itself (never under a SETUP.EXE name) needs no copy.
    copied = lstrcmpiA(self, saver) == 0 ? TRUE : CopyFileA(self, saver, FALSE);
    if (copied) RegisterSettingsFileType(saver);
  }

  char current[MAX_PATH];
  char system[MAX_PATH];
  char from[MAX_PATH];
  char to[MAX_PATH];
  const DWORD c = GetCurrentDirectoryA(MAX_PATH, current);
  const UINT s = GetSystemDirectoryA(system, MAX_PATH);
  if (c > 0 && c < MAX_PATH && s > 0 && s < MAX_PATH && FormatPath(from, "%s\\%s", current, SecondSaverFile) &&
      FormatPath(to, "%s\\%s", system, SecondSaverFile) && lstrcmpiA(from, to) != 0)
    CopyFileA(from, to, FALSE);

  for (const char* name : {QuickLauncherFile, UninstallerFile, SecondSaverFile, SetupProgramFile})
    CopyBesideFile(name, directory);
  for (const char* name : TextFiles) CopyBesideFile(name, directory);
  return copied;
}

void InstallQuickLauncher() {
  char startup[MAX_PATH];
  if (!ReadShellFolder("Startup", startup)) return;
  CloseLaunchers();
  CopyBesideFile(QuickLauncherFile, startup);
  char launcher[MAX_PATH];
  if (FormatPath(launcher, "%s\\%s", startup, QuickLauncherFile)) {
    // Quoted: the Startup folder's path holds blanks.
    char command[MAX_PATH + 2];
    std::snprintf(command, sizeof command, "\"%s\"", launcher);
    WinExec(command, SW_SHOWNORMAL);
  }
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATH, startup, nullptr);
}

void CopyDesktopUtility() {
  char desktop[MAX_PATH];
  char self[MAX_PATH];
  char target[MAX_PATH];
  if (!ReadShellFolder("Desktop", desktop) || !RunningExecutable(self) || !FormatPath(target, "%s\\ORMX.EXE", desktop))
    return;
  CopyFileA(self, target, FALSE);
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATH, target, nullptr);
}

void CreateDesktopSettingsFolder() {
  char desktop[MAX_PATH];
  char folder[MAX_PATH];
  if (!ReadShellFolder("Desktop", desktop) || !FormatPath(folder, "%s\\%s", desktop, SettingsFolderName)) return;
  CreateDirectoryA(folder, nullptr);  // an existing one is fine
  ImportSettingsFolder(folder);
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATH, desktop, nullptr);
}

void StartAnalyserInstall(const char* directory) {
  char folder[MAX_PATH];
  char program[MAX_PATH];
  // The analyser registers the path it runs from, where the saver starts it later: the copy in
  // the installation folder, which outlives the unpacked distribution.
  if (CopyBesideFile(AnalyserSetupFile, directory)) {
    if (!FormatPath(program, "%s\\%s", directory, AnalyserSetupFile)) return;
  } else if (!ExecutableFolder(folder) || !FormatPath(program, "%s%s", folder, AnalyserSetupFile)) {
    return;
  }
  char command[MAX_PATH + 16];
  const int n = std::snprintf(command, sizeof command, "\"%s\" /install", program);
  if (n > 0 && n < static_cast<int>(sizeof command)) WinExec(command, SW_SHOWNORMAL);
}

void MakeDefaultSaver() {
  char saver[MAX_PATH];
  if (!InstalledSaverPath(saver)) return;
  if (RegKey desktop; desktop.Create(HKEY_CURRENT_USER, "Control Panel\\Desktop", KEY_WRITE))
    RegSetValueExA(desktop.get(), "SCRNSAVE.EXE", 0, REG_SZ, reinterpret_cast<const BYTE*>(saver),
                   static_cast<DWORD>(std::strlen(saver) + 1));
  WritePrivateProfileStringA("BOOT", "SCRNSAVE.EXE", saver, "SYSTEM.INI");
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_UPDATEINIFILE);
}
