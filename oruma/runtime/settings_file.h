#pragma once
// Settings files (".ORU"): a saved set's registry values, one record per value.

// Imports the file's records into the saved set `setName` (values already in the set and not
// in the file stay). Nonzero on success; 0 when the file cannot be opened, is not a settings
// file, or holds a record that could not be applied.
int ImportSettingsFile(const char* setName, const char* fileName);

inline constexpr unsigned SettingsFileMagic = 0x42004200u;
