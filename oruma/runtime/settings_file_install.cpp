// What setup does with settings files: import the sets shipped beside it, and register the
// ".ORU" file type so that opening such a file shows it with the saver.

#include <cstdio>
#include <cstring>

#include "runtime/registry_values.h"
#include "runtime/settings_file.h"
#include "runtime/settings_store.h"
#include "win/files.h"
#include "win/shell.h"
#include "win/system.h"

namespace {

bool IsFolder(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would pass
  // for a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A string value, its stored length counting the terminating zero.
void SetString(HKEY root, const char* keyPath, const char* valueName, const char* text) {
  RegKey key;
  if (!key.Create(root, keyPath, KEY_WRITE)) return;
  RegSetValueExA(key.get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(std::strlen(text) + 1));
}

}  // namespace

bool ExecutableFolder(char (&folder)[MAX_PATH]) {
  const DWORD n = GetModuleFileNameA(nullptr, folder, MAX_PATH);
  // A result of MAX_PATH means the path was cut off, and 0 that the call failed.
  if (n == 0 || n >= MAX_PATH) return false;
  char* slash = std::strrchr(folder, '\\');
  if (slash == nullptr) return false;
  slash[1] = '\0';
  return true;
}

void ImportSettingsFolder(const char* copyFolder) {
  char folder[MAX_PATH];
  char pattern[MAX_PATH];
  if (!ExecutableFolder(folder)) return;
  const int n = std::snprintf(pattern, sizeof pattern, "%s*.ORU", folder);
  if (n < 0 || n >= MAX_PATH) return;

  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    char source[MAX_PATH];
    char target[MAX_PATH];
    const int s = std::snprintf(source, sizeof source, "%s%s", folder, found.cFileName);
    if (s < 0 || s >= MAX_PATH) continue;
    char setName[MAX_PATH];
    std::snprintf(setName, sizeof setName, "%s", found.cFileName);
    if (char* dot = std::strrchr(setName, '.')) *dot = '\0';
    setName[SetNameLimit] = '\0';  // a long file name makes a set name of the longest kind
    ImportSettingsFile(setName, source);

    const int t = std::snprintf(target, sizeof target, "%s\\%s", copyFolder, found.cFileName);
    // A setup run from the copy folder itself has nothing to copy.
    if (t > 0 && t < MAX_PATH && IsFolder(copyFolder) && lstrcmpiA(source, target) != 0)
      CopyFileA(source, target, FALSE);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

int RegisterSettingsFileType(const char* saverPath) {
  SetString(HKEY_CLASSES_ROOT, ".ORU", "", "Oruma");
  SetString(HKEY_CLASSES_ROOT, ".ORU", "Content Type", "application/oruma");
  // Windows puts the file's path in place of %1; OnCreate takes the words from index 2 on, after
  // the program and /S.
  SetString(HKEY_CLASSES_ROOT, "Oruma\\shell\\open\\command", "", "Oruma.SCR /S %1");

  // Two characters more than MAX_PATH leave room for ",2": a path of 259 characters, the suffix
  // and the zero fill 262.
  char icon[MAX_PATH + 2];
  if (saverPath != nullptr && saverPath[0] != '\0')
    std::snprintf(icon, sizeof icon, "%s", saverPath);
  else
    GetModuleFileNameA(nullptr, icon, MAX_PATH);
  std::strncat(icon, ",2", sizeof icon - std::strlen(icon) - 1);
  SetString(HKEY_CLASSES_ROOT, "Oruma\\DefaultIcon", "", icon);

  // Without this, Explorer may go on showing the old icon and association.
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST | SHCNF_FLUSH, nullptr, nullptr);
  return 1;
}
