// QuorSetup: installs the Quorvel 3.0 screen saver into the system folder when started without
// arguments, and removes it when started with any argument. It talks to the user only through
// message boxes captioned "Quorvel 3.0".

#include <cstdio>
#include <cstring>

#include "layer/shell_mapping.h"
#include "win/files.h"
#include "win/process.h"
#include "win/system.h"
#include "win/user.h"

namespace {

const char Caption[] = "Quorvel 3.0";

int Ask(const char* text) { return MessageBoxA(nullptr, text, Caption, MB_YESNO | MB_ICONQUESTION); }
void Tell(const char* text, UINT icon) { MessageBoxA(nullptr, text, Caption, MB_OK | icon); }

// folder + name into a path buffer; FALSE when it would not fit, so that a cut path never
// names another file.
BOOL InFolder(char (&path)[MAX_PATH], const char* folder, const char* name) {
  const int n = std::snprintf(path, MAX_PATH, "%s%s", folder, name);
  return n >= 0 && n < MAX_PATH;
}

void Install(const char* savedName) {
  if (Ask("Welcome to Quorvel 3.0 install program!\r\nWould you like to install the Quorvel screen saver now?") == IDNO)
    return;

  char systemFolder[MAX_PATH];
  char currentFolder[MAX_PATH];
  GetSystemDirectoryA(systemFolder, MAX_PATH);
  GetCurrentDirectoryA(MAX_PATH, currentFolder);

  char target[MAX_PATH];
  char source[MAX_PATH];
  if (!InFolder(target, systemFolder, savedName) || !InFolder(source, currentFolder, "\\QUOR30.scr")) {
    Tell("Unable to install Quorvel!", MB_ICONEXCLAMATION);
    return;
  }
  // Run from the system folder itself, the saver is already in place. Paths name the same file
  // whatever their letter case, so they are compared without regard to it.
  if (lstrcmpiA(target, source) != 0 && !CopyFileA(source, target, FALSE)) {
    Tell("Unable to install Quorvel!", MB_ICONEXCLAMATION);
    return;
  }

  if (InFolder(source, currentFolder, "\\QUOR30.hlp") && InFolder(target, systemFolder, "\\Quorvel 3.hlp"))
    CopyFileA(source, target, FALSE);

  Tell("Quorvel was successfully installed!\r\nPlease go select it from the screen saver properties dialog.",
       MB_ICONINFORMATION);

  HANDLE readme = CreateFileA("Readme.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (readme == INVALID_HANDLE_VALUE) return;
  CloseHandle(readme);

  char commandLine[] = "notepad.exe Readme.txt";
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
}

void Uninstall(const char* savedName) {
  if (Ask("Would you like to UNINSTALL Quorvel 3.0?") == IDNO) return;

  char systemFolder[MAX_PATH];
  GetSystemDirectoryA(systemFolder, MAX_PATH);
  char path[MAX_PATH];
  if (!InFolder(path, systemFolder, savedName) || !DeleteFileA(path)) {
    Tell("Quorvel 3.0 has already been uninstalled.", MB_ICONINFORMATION);
    return;
  }
  if (InFolder(path, systemFolder, "\\Quorvel 3.hlp")) DeleteFileA(path);
  if (InFolder(path, systemFolder, "\\quor30.dat")) DeleteFileA(path);
  Tell("Quorvel 3.0 has been uninstalled.", MB_ICONEXCLAMATION);
}

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPSTR lpCmdLine, int) {
  layer::sys::InstallShellMapping();  // "notepad.exe" opens the desktop's text editor

  OSVERSIONINFOA version;
  std::memset(&version, 0, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  // Windows 95 shows the file name in the screen saver list, so it gets the long name.
  const char* savedName = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? "\\Quorvel 3.scr" : "\\Quor30.scr";

  if (lpCmdLine && lpCmdLine[0] != '\0')
    Uninstall(savedName);
  else
    Install(savedName);
  return 0;
}
