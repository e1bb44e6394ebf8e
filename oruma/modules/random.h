#pragma once
// The Random module's own calls beside its five callbacks (declared in modules.h): the pick of
// a saved set, its belief of how many sets there are, and the clock its switches follow.

#include <cstdint>

#include "win/types.h"

// Mode of control 0 ("Actv/Svd/Snd").
inline constexpr int PickActiveModules = 0;
inline constexpr int PickSavedSet = 1;
inline constexpr int PickSoundSet = 2;
// Tries of a saved-set pick before the set loaded last stays.
inline constexpr int SetPickTries = 60;
// Module picks in mode 0 before one module is started whatever the snapshot holds.
inline constexpr int ModulePickLimit = 202;

// Writes the name of a saved set chosen at random into buffer (128 bytes); false, with an empty
// name, when there is no set to pick.
bool PickSavedSetName(char* buffer);

// Believed number of saved sets: 1000 at process start, lowered when the registry has fewer.
extern std::int32_t SetCountGuess;

// The tick count the switches follow (GetTickCount; tests put a clock of their own here).
extern DWORD (*RandomClock)();
