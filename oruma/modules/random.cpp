// The Random module. It draws nothing itself: every "Duration" seconds it ends the running
// modules and starts another selection, either modules picked among those active when the run
// began, or a whole saved set picked from the registry.

#include "modules/random.h"

#include <cstdio>
#include <cstring>

#include "modules/modules.h"
#include "runtime/palette_engine.h"
#include "runtime/registry_values.h"
#include "runtime/settings_store.h"
#include "runtime/sound_link.h"
#include "win/crt.h"
#include "win/gdi.h"
#include "win/system.h"

std::int32_t SetCountGuess = 1000;
DWORD (*RandomClock)() = GetTickCount;

namespace {

// Controls of the Random module.
constexpr int ModeControl = 0;
constexpr int MaximumControl = 1;
constexpr int DurationControl = 2;
constexpr int RandomControlsControl = 3;
constexpr int ClearScreenControl = 4;
constexpr int DrawingModules = 10;  // modules 0..9; the Random module is never picked

// What a loaded set may not change: the flags active when the run began and four general
// settings.
enum SnapshotSlot { SnapPriority = ModuleCount, SnapClearFirst, SnapShowInfo, SnapShowName, SnapshotSize };

std::int32_t SnapshotTaken = 0;
std::int32_t Snapshot[SnapshotSize];
DWORD NextSwitch = 0;
std::int32_t Mode, Maximum, DurationMs, RandomControls, ClearScreen;

void TakeSnapshot() {
  for (int m = 0; m < ModuleCount; ++m) Snapshot[m] = ModuleActive[m];
  Snapshot[SnapPriority] = Priority;
  Snapshot[SnapClearFirst] = ClearFirst;
  Snapshot[SnapShowInfo] = ShowInfo;
  Snapshot[SnapShowName] = ShowName;
}

void RestoreSnapshot() {
  ModuleActive[RandomModule] = 1;
  ShowInfo = Snapshot[SnapShowInfo];
  ShowName = Snapshot[SnapShowName];
  Priority = Snapshot[SnapPriority];
  ClearFirst = Snapshot[SnapClearFirst];
}

// Up to 60 sets are tried; in mode 2 a set counts only when it uses sound or the analyser is
// not running. When no try is taken, what the last load left stays.
void PickSet() {
  char name[128];
  for (int t = 0; t < SetPickTries; ++t) {
    if (!PickSavedSetName(name)) continue;
    if (SetContainsRandom(name) || !LoadSavedSet(name)) continue;
    if (Mode == PickSavedSet) return;
    const SharedSoundBlock* b = SettingsBlock();
    if (Get(b, PaletteUsesSound) != 0 || Get(b, ModulesUseSound) != 0 || !AnalyserRunning()) return;
  }
}

// Picks among modules 0..9 until `Maximum` picks hit modules of the snapshot (a module picked
// twice counts twice); after 202 picks one module is started whatever the snapshot holds, so
// something is always drawn.
void PickModules() {
  if (Maximum <= 0) return;
  int count = 0;
  for (int picks = 1;; ++picks) {
    const int k = crt::rand() % DrawingModules;
    if (Snapshot[k] != 0) {
      ModuleActive[k] = 1;
      ++count;
    }
    if (count >= Maximum) return;
    if (picks >= ModulePickLimit) {
      ModuleActive[crt::rand() % DrawingModules] = 1;
      return;
    }
  }
}

}  // namespace

bool PickSavedSetName(char* buffer) {
  buffer[0] = '\0';
  char path[512];
  SavedKeyPath(path, sizeof path);
  RegKey key;
  if (!key.Create(HKEY_CURRENT_USER, path, KEY_READ)) return false;
  char name[128];
  for (;;) {
    if (SetCountGuess <= 0) return false;
    const int n = crt::rand() % SetCountGuess;
    bool restart = false;
    for (int k = 0; k <= n; ++k) {
      DWORD size = sizeof name;
      const LONG result =
          RegEnumKeyExA(key.get(), static_cast<DWORD>(k), name, &size, nullptr, nullptr, nullptr, nullptr);
      if (result == ERROR_NO_MORE_ITEMS) {
        SetCountGuess = k;
        restart = true;
        break;
      }
      // A name too long for the buffer (not one this saver writes) cannot be loaded, but the
      // sets after it can.
      if (result == ERROR_MORE_DATA && k < n) continue;
      if (result != ERROR_SUCCESS) return false;
    }
    if (restart) continue;
    std::snprintf(buffer, 128, "%s", name);
    return true;
  }
}

int RandomStep(ModuleRecord* self) {
  if (RandomClock() > NextSwitch) SwitchSelection(self);
  return 0;
}

int RandomPrepare(ModuleRecord*) { return 0; }
int RandomCreate(ModuleRecord*) { return 0; }

int SwitchSelection(ModuleRecord* self) {
  Mode = self->value[ModeControl];
  Maximum = self->value[MaximumControl];
  DurationMs = self->value[DurationControl] * 1000;
  RandomControls = self->value[RandomControlsControl];
  ClearScreen = self->value[ClearScreenControl];
  if (!SnapshotTaken) TakeSnapshot();

  ModuleRecord* table = self->table != nullptr ? self->table : ModuleTable;
  for (int m = 0; m < ModuleCount; ++m) {
    if (!ModuleActive[m]) continue;
    table[m].destroy(&table[m]);
    ModuleActive[m] = 0;
  }

  if (Mode == PickSavedSet || Mode == PickSoundSet)
    PickSet();
  else if (Mode == PickActiveModules)
    PickModules();

  if (ClearScreen) PatBlt(self->dc, 0, 0, self->width, self->height, BLACKNESS);

  for (int m = 0; m < ModuleCount; ++m) {
    if (!ModuleActive[m]) continue;
    ModuleRecord* r = &table[m];
    if (RandomControls == 1) {
      for (std::int32_t& source : r->source) source = SourceRandom;
      RandomizeControls(r);
    }
    ValidateControls(r);
    r->prepare(r);
    r->create(r);
    r->start(r);
  }

  if ((Mode == PickSavedSet || Mode == PickSoundSet) && self->palette != nullptr) ScheduleChange(self->palette);

  RestoreSnapshot();
  NextSwitch = RandomClock() + static_cast<DWORD>(DurationMs);
  SnapshotTaken = 1;
  return 0;
}

int RandomDestroy(ModuleRecord*) {
  SnapshotTaken = 0;
  return 0;
}
