// The settings file dialogs of the main page: export of a saved set, import of a file as a
// saved set, and the folder they remember.

#include <cstdio>
#include <cstring>

#include "runtime/registry_values.h"
#include "runtime/settings_file.h"
#include "runtime/settings_store.h"
#include "win/commdlg.h"
#include "win/dialog.h"
#include "win/files.h"
#include "win/system.h"

char SettingsFileFolder[MAX_PATH];

namespace {

// The id of the main page's saved-set list.
constexpr int SavedSetList = 1078;

// Both patterns begin with a blank, as the dialogs have always shown them.
const char SettingsFilter[] = "Settings (*.ORU)\0 *.ORU\0All files (*.*)\0 *.*\0";

bool SafeFileNameChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::strchr("$%'-_@ ~`!(){.}^#&+,;=[]", c) != nullptr;
}

// The file name without its folder and without its extension.
void BaseName(const char* path, char* out, std::size_t size) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  std::snprintf(out, size, "%s", name);
  if (char* dot = std::strrchr(out, '.')) *dot = '\0';
}

}  // namespace

void SettingsFileNameFor(const char* setName, char* out, std::size_t size) {
  std::snprintf(out, size, "%s.ORU", setName);
  for (char* p = out; *p != '\0'; ++p)
    if (!SafeFileNameChar(static_cast<unsigned char>(*p))) *p = '_';
}

int ChooseSettingsFile(char* path, int save) {
  if (SettingsFileFolder[0] == '\0') GetWindowsDirectoryA(SettingsFileFolder, MAX_PATH);

  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetForegroundWindow();
  ofn.lpstrFilter = SettingsFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrInitialDir = SettingsFileFolder;
  ofn.Flags = OFN_LONGNAMES | OFN_HIDEREADONLY | OFN_NOREADONLYRETURN | OFN_PATHMUSTEXIST |
              (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  const BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  if (!chosen) return 0;
  // The dialog has moved the current folder to the chosen file's.
  GetCurrentDirectoryA(MAX_PATH, SettingsFileFolder);
  return 1;
}

int ExportSettingsFile(const char* setName) {
  // An empty name would name the saved-sets key itself: every set in one file.
  if (setName[0] == '\0') return 0;

  char path[MAX_PATH];
  SettingsFileNameFor(setName, path, sizeof path);

  if (!ChooseSettingsFile(path, 1)) return 0;
  char keyPath[512];
  SetKeyPath(keyPath, sizeof keyPath, setName);
  return WriteSettingsFile(keyPath, path);
}

int ImportSettingsFileInteractive(HWND page, char* nameBuffer) {
  char path[MAX_PATH] = "";
  if (!ChooseSettingsFile(path, 0)) return 0;

  char name[MAX_PATH];
  BaseName(path, name, sizeof name);
  // The saved-set list and the name buffers hold 127 characters: a longer name is refused.
  if (name[0] == '\0' || std::strlen(name) > SetNameLimit) return 0;

  char keyPath[512];
  SetKeyPath(keyPath, sizeof keyPath, name);
  if (RegKey existing; existing.Open(HKEY_CURRENT_USER, keyPath, KEY_READ)) {
    char text[400];
    std::snprintf(text, sizeof text, "This will overwrite your existing settings for \"%s\"\n\nDo you wish to proceed?",
                  name);
    if (MessageBoxA(nullptr, text, "Settings by this name already exist!", MB_YESNO | MB_ICONQUESTION) == IDNO)
      return 0;
  }

  // The existing set goes only for a file that is a settings file at all.
  HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  unsigned char magic[4] = {};
  DWORD got = 0;
  ReadFile(file, magic, sizeof magic, &got, nullptr);
  CloseHandle(file);
  if (got != 4 || magic[0] != 0x00 || magic[1] != 0x42 || magic[2] != 0x00 || magic[3] != 0x42) return 0;

  // The old set goes and the file's comes in one transaction; a file refused keeps the old one.
  if (!ReplaceSetFromFile(name, path)) return 0;

  std::snprintf(nameBuffer, SetNameLimit + 1, "%.*s", SetNameLimit, name);
  if (page != nullptr && SendDlgItemMessageA(page, SavedSetList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(name)) == CB_ERR)
    SendDlgItemMessageA(page, SavedSetList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  return 1;
}
