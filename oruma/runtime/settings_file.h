#pragma once
// Settings files (".ORU"): a saved set's registry values, one record per value, and the ".ORU"
// file type. A file is the magic and then records up to its end:
//   u32 P, key path (P bytes, zero-terminated, relative to the set's key),
//   u32 N, value name (N bytes, zero-terminated), u32 type, u32 D, data (D bytes).

#include <cstddef>

#include "win/types.h"

inline constexpr unsigned SettingsFileMagic = 0x42004200u;

// The folder the settings file dialogs start in: empty at start (the Windows folder is taken),
// then the folder of the last file chosen.
extern char SettingsFileFolder[MAX_PATH];

// Lets the user choose a settings file to read (save = 0) or to write (save != 0); `path` (of
// MAX_PATH bytes) holds the proposed name and receives the chosen full path. 1 when a file was
// chosen, 0 on cancel.
int ChooseSettingsFile(char* path, int save);

// Asks for a file and writes the saved set `setName` into it. Nonzero on success.
int ExportSettingsFile(const char* setName);
// The file name an export proposes: the set's name and ".ORU", every character but ASCII
// letters, digits and "$%'-_@ ~`!(){.}^#&+,;=[]" replaced by "_".
void SettingsFileNameFor(const char* setName, char* out, std::size_t size);

// Writes the key HKEY_CURRENT_USER\`keyPath` with all its values and subkeys into the file
// `fileName`, replacing it. Nonzero when the key could be opened (and the file was written).
int WriteSettingsFile(const char* keyPath, const char* fileName);

// Imports the file's records into the saved set `setName` (values already in the set and not
// in the file stay). Nonzero on success; 0 when the file cannot be opened, is not a settings
// file, or holds a record that could not be applied (the others still apply).
int ImportSettingsFile(const char* setName, const char* fileName);

// Replaces the saved set `setName` by the file's records, in one transaction: afterwards the
// set is the file's, or (a file refused) the one before. Nonzero when it is the file's.
int ReplaceSetFromFile(const char* setName, const char* fileName);

// Shows a settings file in a full-screen run: the set "Testing Current Settings" (one left by a
// run that died included) becomes the file's set and "Active" names it, the name "Active" held
// landing in `activeBefore` (`size` bytes). One transaction; a file refused changes nothing.
// Nonzero when the file's set is active.
int TakeFileAsTestingSet(const char* fileName, char* activeBefore, DWORD size);

// Asks for a settings file and imports it as the saved set named after the file (asking before
// an existing set is replaced); the name lands in `nameBuffer` (128 bytes) and the main page's
// saved-set list gains it. 1 when a file was imported.
int ImportSettingsFileInteractive(HWND page, char* nameBuffer);

// Imports every "*.ORU" file beside the running executable as the saved set of its base name,
// and copies each into `copyFolder` when that is an existing folder.
void ImportSettingsFolder(const char* copyFolder);

// Registers the ".ORU" file type, its open command and its icon (taken from `saverPath`, or
// from the running executable when that is empty). Returns 1.
int RegisterSettingsFileType(const char* saverPath);

// The folder of the running executable, ending in "\"; false when it does not fit.
bool ExecutableFolder(char (&folder)[MAX_PATH]);
