#pragma once
// The registry store of the saved sets: key paths, value names and widths, the loads and the
// writers, the preset sets.

#include <cstdint>

#include "win/registry.h"

inline constexpr char SaverName[] = "Screen Saver.Oruma";
inline constexpr char TestingSetName[] = "Testing Current Settings";
inline constexpr char ScratchSetName[] = "Scratch";
inline constexpr char SoundSetName[] = "[R] Saved Sound Settings";
inline constexpr char PresetPrefix[] = "[D]";
inline constexpr int SetNameLimit = 127;
// A set's name is one registry key name of at most SetNameLimit characters: not empty, no
// backslash (which would name a key inside another set).
bool ValidSetName(const char* setName);

// General settings of the loaded set that live in this process (the other four live in the
// shared sound block).
extern std::int32_t Priority;
extern std::int32_t ClearFirst;
extern std::int32_t ShowInfo;
extern std::int32_t ShowName;
extern std::int32_t AutoRun;
// The name of the set loaded last (the name box shows it).
extern char CurrentSetName[256];
// Set only by the configuration dialog: sound sources are kept as stored.
extern std::int32_t Configuring;

BOOL ReadSaverValue(const char* valueName, char* buffer, DWORD bufferSize);
BOOL WriteSaverValue(const char* valueName, const char* text);
DWORD ReadRegistryDword(HKEY root, const char* keyPath, const char* valueName);
BOOL WriteRegistryDword(HKEY root, const char* keyPath, const char* valueName, DWORD type, DWORD value);

int LoadSavedSet(const char* setName);
void WriteModuleSettings(const struct ModuleRecord* record, const char* setName);
void WritePaletteSettings(const struct PaletteAnimator* palette, const char* setName);
void WriteGeneralSettings(const char* setName);
int SaveCurrentSet(const char* setName);
int DeleteSavedSet(const char* setName);
// The name "Active" holds as a settings test starts, the one to name again at its end: a test
// set left active by a run that died gives the set a load falls back to, since that test set
// goes. Empty when "Active" is missing.
void ReadActiveBeforeTest(char* name, DWORD size);
// The end of a settings test: "Testing Current Settings" goes and "Active" names `activeBefore`
// again, in one transaction.
void EndTestingSet(const char* activeBefore);
void WriteGeneratedSet(int module, const char* setName, int seconds, int shifted, int effect);
void WritePresetSets();
bool SetContainsRandom(const char* setName);
void CheckSoundSources();

// The key paths of a set, its modules key, one module and its palette, under HKEY_CURRENT_USER.
void SaverKeyPath(char* out, std::size_t size);
void SavedKeyPath(char* out, std::size_t size);
void SetKeyPath(char* out, std::size_t size, const char* setName);
void ModuleKeyPath(char* out, std::size_t size, const char* setName, const char* moduleName);
void PaletteKeyPath(char* out, std::size_t size, const char* setName);
