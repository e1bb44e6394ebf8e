// The registry store: saved sets under HKEY_CURRENT_USER "Control Panel\Screen Saver.Oruma".

#include "runtime/settings_store.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "layer/registry_transaction.h"
#include "runtime/module_table.h"
#include "runtime/palette_engine.h"
#include "runtime/registry_values.h"
#include "runtime/sound_link.h"

// Keeps named sets of screen saver settings in the registry: it loads a set into ModuleTable,
// Palette, the process variables and the settings block, and writes those back under a set's name.
// Loading and writing of the palette and general values go through the same lists
// (EachPaletteValue, EachChannelValue, GeneralValues), so names and widths agree in both
// directions. A load ends with CheckSoundSources, which needs the modules, the palette and the
// sync flags in place. A save first deletes the set's keys, then writes them anew and names the
// set in "Active".
std::int32_t Priority = 0x40;
std::int32_t ClearFirst = 1;
std::int32_t ShowInfo = 1;
std::int32_t ShowName = 0;
std::int32_t AutoRun = 0;
char CurrentSetName[256];
std::int32_t Configuring = 0;

namespace {

// With a set name of 127 characters a module's path has 175 characters before the module's own
// name, so valid names fit.
constexpr int PathSize = 512;
const char* const Channel[3] = {"Red", "Green", "Blue"};

void Named(const char* prefix, const char* suffix, char* out, std::size_t size) {
  std::snprintf(out, size, "%s%s", prefix, suffix);
}

// A numeric value into a field of type T when present.
template <class T>
void Read(HKEY key, const char* name, int bytes, T& field) {
  std::int32_t v;
  // A missing value leaves the field untouched, so callers put the default in the field before
  // they read.
  if (ReadNumber(key, name, bytes, v)) field = static_cast<T>(v);
}
// Overload resolution prefers this one for a Shared field: the cast is then to the inner type and
// the assignment is its relaxed atomic store.
template <class T>
void Read(HKEY key, const char* name, int bytes, Shared<T>& field) {
  std::int32_t v;
  if (ReadNumber(key, name, bytes, v)) field = static_cast<T>(v);
}

void LoadModuleValues(HKEY key, ModuleRecord& r) {
  char name[32];
  for (int i = 0; i < ControlCount; ++i) {
    // Every name is built in the one buffer, so a returned pointer holds only until the next call.
    // Control 3 gives "Control3", "RangeLo3" and so on.
    auto value = [&](const char* prefix) {
      std::snprintf(name, sizeof name, "%s%d", prefix, i);
      return name;
    };
    // Reset before the read, as is the source below, so a value missing from this set does not
    // carry over from the set loaded before. The ranges and the sense have no reset here and keep
    // what the record held.
    r.value[i] = 0;
    Read(key, value("Control"), 4, r.value[i]);
    Read(key, value("RangeLo"), 4, r.rangeLo[i]);
    Read(key, value("RangeHi"), 4, r.rangeHi[i]);
    r.source[i] = SourceSet;
    Read(key, value("Check"), 4, r.source[i]);
    Read(key, value("Sense"), 4, r.sense[i]);
  }
}

// The palette's values as a set stores them, in the order they are written: name, width in
// bytes and field. First the values of every channel at once, then each channel's own.
template <class Palette, class Visit>
void EachPaletteValue(Palette* p, Visit&& visit) {
  visit("Seconds", 2, p->seconds);
  visit("Event", 2, p->eventTicks);
  visit("Shifted", 4, p->shifted);
  visit("Direction", 4, p->direction);
  visit("CycleRate", 4, p->cycleRate);
  visit("Together", 4, p->together);
  visit("AllEffect", 2, p->allEffect);
  // The value for every channel has no field of its own: it is channel 0's element, which
  // LoadPaletteValues copies to the other two.
  visit("Density", 2, p->density[0]);
  visit("RampRange", 2, p->rampRange[0]);
  visit("RampDecay", 2, p->rampDecay[0]);
  visit("FadeFactor", 2, p->fadeFactor[0]);
}
template <class Palette, class Visit>
void EachChannelValue(Palette* p, int c, Visit&& visit) {
  char name[32];
  // Joins colour and suffix, as in "GreenScaleLo", in a buffer the next call overwrites; each
  // visit must be done with the name before the next one starts.
  const auto named = [&](const char* suffix) {
    Named(Channel[c], suffix, name, sizeof name);
    return name;
  };
  visit(named("Effect"), 2, p->effect[c]);
  visit(named("Scale"), 4, p->scale[c]);
  visit(named("Density"), 2, p->density[c]);
  visit(named("RampRange"), 2, p->rampRange[c]);
  visit(named("RampDecay"), 2, p->rampDecay[c]);
  visit(named("FadeFactor"), 2, p->fadeFactor[c]);
  visit(named("ScaleLo"), 4, p->scaleLo[c]);
  visit(named("ScaleHi"), 4, p->scaleHi[c]);
  visit(named("Sense"), 4, p->sense[c]);
  visit(named("Source"), 4, p->source[c]);
}

// Goes from general to particular: the palette-wide values first, then their copies in each
// channel, then each channel's own. With Density 6, GreenDensity 9 and no other density stored,
// the channels end as 6, 9, 6.
void LoadPaletteValues(HKEY key, PaletteAnimator* p) {
  const auto read = [key](const char* name, int bytes, auto& field) { Read(key, name, bytes, field); };
  EachPaletteValue(p, read);
  // Only the two directions -1 and 1 pass; a stored 0, for example, becomes 1.
  if (p->direction != -1 && p->direction != 1) p->direction = 1;
  // The values of every channel are each channel's until its own say otherwise.
  for (auto& e : p->effect) e = static_cast<std::uint16_t>(p->allEffect);
  // Channel 0 is left out because the palette-wide read has already filled its elements.
  for (int c : {2, 1}) {
    p->fadeFactor[c] = static_cast<std::uint16_t>(p->fadeFactor[0]);
    p->density[c] = static_cast<std::uint16_t>(p->density[0]);
    p->rampRange[c] = static_cast<std::uint16_t>(p->rampRange[0]);
    p->rampDecay[c] = static_cast<std::uint16_t>(p->rampDecay[0]);
  }
  for (int c = 0; c < 3; ++c) {
    // Scale has no palette-wide value to inherit, so a channel without its own starts from 100.
    p->scale[c] = 100;
    EachChannelValue(p, c, read);
  }
}

// A set's general values, in the order they are written: each a field of the shared block or
// a variable of this process, and what a set without it loads (none: it keeps what it had).
struct GeneralValue {
  const char* name;
  // Decides where the value lives. When it is empty, `variable` must point to something, since
  // SetGeneral and WriteGeneralSettings dereference it unchecked.
  std::optional<BlockInt> block;
  std::int32_t* variable;
  std::optional<std::int32_t> missing;
};
// A set without "AutoGain" loads 1, while one without "Priority" or "ClearFirst" leaves the
// current value alone. A new general setting needs only a row here to be both loaded and written.
const GeneralValue GeneralValues[] = {
    {"SlowCPU", SlowCPU, nullptr, 1},
    {"SyncLight", SyncLight, nullptr, 0},
    {"SyncDraw", SyncDraw, nullptr, 0},
    {"Priority", std::nullopt, &Priority, std::nullopt},
    {"ClearFirst", std::nullopt, &ClearFirst, std::nullopt},
    {"ShowInfo", std::nullopt, &ShowInfo, 0},
    {"ShowName", std::nullopt, &ShowName, 0},
    {"AutoRun", std::nullopt, &AutoRun, 0},
    {"AutoGain", AutoGain, nullptr, 1},
};

void SetGeneral(const GeneralValue& g, std::int32_t v) {
  if (g.block)
    Set(SettingsBlock(), *g.block, v);
  else
    *g.variable = v;
}

void LoadGeneralValues(HKEY key) {
  for (const GeneralValue& g : GeneralValues) {
    std::int32_t v;
    if (ReadNumber(key, g.name, 4, v))
      SetGeneral(g, v);
    else if (g.missing)
      SetGeneral(g, *g.missing);
  }
}

// Turns a sound source that cannot be served into Oscillate, or notes that it is served.
void CheckSource(std::int32_t& source, bool running, bool sync, BlockInt usesSound) {
  // Set, Random and Oscillate need no analyser and stay as they are.
  if (source < SourceVolume) return;
  // While the dialog is configuring, a sound source is kept even with no analyser. Otherwise it
  // needs both a running analyser and its sync flag: source 6 with sync off turns into 2,
  // Oscillate.
  const bool served = running ? (sync || Configuring != 0) : Configuring != 0;
  if (served)
    Set(SettingsBlock(), usesSound, 1);
  else
    source = SourceOscillate;
}

}  // namespace

void SaverKeyPath(char* out, std::size_t size) { std::snprintf(out, size, "Control Panel\\%s", SaverName); }
void SavedKeyPath(char* out, std::size_t size) { std::snprintf(out, size, "Control Panel\\%s\\Saved", SaverName); }
void SetKeyPath(char* out, std::size_t size, const char* setName) {
  std::snprintf(out, size, "Control Panel\\%s\\Saved\\%s", SaverName, setName);
}
void ModuleKeyPath(char* out, std::size_t size, const char* setName, const char* moduleName) {
  std::snprintf(out, size, "Control Panel\\%s\\Saved\\%s\\Modules\\%s", SaverName, setName, moduleName);
}
void PaletteKeyPath(char* out, std::size_t size, const char* setName) {
  std::snprintf(out, size, "Control Panel\\%s\\Saved\\%s\\Palette", SaverName, setName);
}

// The buffer is an empty string on every failure. bufferSize must be at least 1, because the last
// byte is written unconditionally after a successful read.
BOOL ReadSaverValue(const char* valueName, char* buffer, DWORD bufferSize) {
  std::memset(buffer, 0, bufferSize);
  char path[PathSize];
  SaverKeyPath(path, sizeof path);
  RegKey key;
  if (!key.Open(HKEY_CURRENT_USER, path, KEY_READ)) return FALSE;
  DWORD size = bufferSize;
  if (RegQueryValueExA(key.get(), valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
      ERROR_SUCCESS) {
    // A query that fails because the data is too long leaves the buffer's contents undefined, so
    // it is cleared again.
    std::memset(buffer, 0, bufferSize);
    return FALSE;
  }
  buffer[bufferSize - 1] = '\0';  // a stored string without its zero still ends here
  return TRUE;
}

// Opens the saver key where the writers of a set create theirs. The length counts the closing
// zero, as REG_SZ data should.
BOOL WriteSaverValue(const char* valueName, const char* text) {
  char path[PathSize];
  SaverKeyPath(path, sizeof path);
  RegKey key;
  if (!key.Open(HKEY_CURRENT_USER, path, KEY_WRITE)) return FALSE;
  return RegSetValueExA(key.get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>(std::strlen(text) + 1)) == ERROR_SUCCESS;
}

// Gives 0 for a missing value, for one wider than four bytes and for a stored 0 alike, so a caller
// cannot tell these apart.
DWORD ReadRegistryDword(HKEY root, const char* keyPath, const char* valueName) {
  RegKey key;
  if (!key.Create(root, keyPath, KEY_READ)) return 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegQueryValueExA(key.get(), valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
    return 0;
  return value;
}

// `type` only labels the data; four bytes are stored whatever it says.
BOOL WriteRegistryDword(HKEY root, const char* keyPath, const char* valueName, DWORD type, DWORD value) {
  RegKey key;
  if (!key.Create(root, keyPath, KEY_WRITE)) return FALSE;
  return RegSetValueExA(key.get(), valueName, 0, type, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
         ERROR_SUCCESS;
}

// Replaces the whole current state, even when the set does not exist: then all modules become
// inactive and 0 comes back. The result is 1 as soon as one module key opens; the palette and
// general values do not count.
int LoadSavedSet(const char* setName) {
  std::snprintf(CurrentSetName, sizeof CurrentSetName, "%s", setName);
  char path[PathSize];
  int found = 0;
  for (int m = 0; m < ModuleCount; ++m) {
    ModuleKeyPath(path, sizeof path, setName, ModuleNames[m]);
    RegKey key;
    if (key.Open(HKEY_CURRENT_USER, path, KEY_READ)) {
      // The existence of the module's key is its active flag, which is why SaveCurrentSet writes
      // keys for active modules only.
      ModuleActive[m] = 1;
      found = 1;
      LoadModuleValues(key.get(), ModuleTable[m]);
    } else {
      ModuleActive[m] = 0;
    }
    ValidateControls(&ModuleTable[m]);
  }

  if (Palette != nullptr) {
    // Defaults come first because LoadPaletteValues keeps the field of most values it does not
    // find; without them the previous set's palette would show through.
    SetPaletteDefaults(Palette);
    PaletteKeyPath(path, sizeof path, setName);
    RegKey key;
    if (key.Open(HKEY_CURRENT_USER, path, KEY_READ)) LoadPaletteValues(key.get(), Palette);
  }

  SetKeyPath(path, sizeof path, setName);
  // The defaults in GeneralValues apply only once the set's key opens; without that key all
  // general values stay as they were.
  if (RegKey key; key.Open(HKEY_CURRENT_USER, path, KEY_READ)) LoadGeneralValues(key.get());

  // Must come last: it judges the sources just loaded by the SyncDraw and SyncLight just loaded.
  CheckSoundSources();
  return found;
}

void CheckSoundSources() {
  SharedSoundBlock* b = SettingsBlock();
  // CheckSource only ever raises these flags, so both are cleared before the sources are gone
  // through again.
  Set(b, PaletteUsesSound, 0);
  Set(b, ModulesUseSound, 0);
  const bool running = Get(b, analyserRunning) != 0;
  for (int m = 0; m < ModuleCount; ++m) {
    // An inactive module neither raises ModulesUseSound nor has its sources changed.
    if (!ModuleActive[m]) continue;
    for (std::int32_t& source : ModuleTable[m].source)
      CheckSource(source, running, Get(b, SyncDraw) != 0, ModulesUseSound);
  }
  if (Palette == nullptr) return;
  for (auto& channel : Palette->source) {
    // CheckSource wants a plain int32_t reference, so the channel's source passes through a local
    // and is stored back.
    std::int32_t source = channel;
    CheckSource(source, running, Get(b, SyncLight) != 0, PaletteUsesSound);
    channel = source;
  }
}

void WriteModuleSettings(const ModuleRecord* r, const char* setName) {
  char path[PathSize];
  // A record without a name is named by its position, so it must then be an element of ModuleTable
  // for the subtraction to be valid.
  ModuleKeyPath(path, sizeof path, setName, r->name != nullptr ? r->name : ModuleNames[r - ModuleTable]);
  RegKey key;
  if (!key.Create(HKEY_CURRENT_USER, path, KEY_WRITE)) return;
  char name[32];
  for (int i = 0; i < ControlCount; ++i) {
    auto value = [&](const char* prefix) {
      std::snprintf(name, sizeof name, "%s%d", prefix, i);
      return name;
    };
    WriteNumber(key.get(), value("Control"), 4, r->value[i]);
    WriteNumber(key.get(), value("RangeLo"), 4, r->rangeLo[i]);
    WriteNumber(key.get(), value("RangeHi"), 4, r->rangeHi[i]);
    WriteNumber(key.get(), value("Check"), 4, r->source[i]);
    WriteNumber(key.get(), value("Sense"), 4, r->sense[i]);
  }
}

void WritePaletteSettings(const PaletteAnimator* p, const char* setName) {
  char path[PathSize];
  PaletteKeyPath(path, sizeof path, setName);
  RegKey key;
  if (!key.Create(HKEY_CURRENT_USER, path, KEY_WRITE)) return;
  const auto write = [k = key.get()](const char* name, int bytes, const auto& field) {
    WriteNumber(k, name, bytes, field);
  };
  // Channel 0's values are written twice, under the plain and the "Red" name. Densities 6, 9, 4
  // are stored as Density 6, RedDensity 6, GreenDensity 9, BlueDensity 4 and load back the same.
  EachPaletteValue(p, write);
  for (int c = 0; c < 3; ++c) EachChannelValue(p, c, write);
}

void WriteGeneralSettings(const char* setName) {
  char path[PathSize];
  SetKeyPath(path, sizeof path, setName);
  RegKey key;
  if (!key.Create(HKEY_CURRENT_USER, path, KEY_WRITE)) return;
  for (const GeneralValue& g : GeneralValues)
    WriteNumber(key.get(), g.name, 4, g.block ? Get(SettingsBlock(), *g.block) : *g.variable);
}

bool ValidSetName(const char* setName) {
  return setName != nullptr && setName[0] != '\0' && std::strlen(setName) <= SetNameLimit &&
         std::strchr(setName, '\\') == nullptr;
}

// The set's some 600 values and "Active" are one registry transaction: a kill or a logout at
// any moment leaves the old set or the new one, and "Active" naming a set that exists.
int SaveCurrentSet(const char* setName) {
  if (!ValidSetName(setName)) return 0;
  int saved = 0;
  layer::RunRegistryTransaction([&]() -> LONG {
    // Without this a module that is no longer active would keep its key and come back active at
    // the next load.
    DeleteSavedSet(setName);
    for (int m = 0; m < ModuleCount; ++m)
      if (ModuleActive[m]) WriteModuleSettings(&ModuleTable[m], setName);
    if (Palette != nullptr) WritePaletteSettings(Palette, setName);
    WriteGeneralSettings(setName);
    // The result is that of this write alone; the writers above report nothing.
    saved = WriteSaverValue("Active", setName) ? 1 : 0;
    return ERROR_SUCCESS;
  });
  return saved;
}

void ReadActiveBeforeTest(char* name, DWORD size) {
  // ReadSaverValue writes to the buffer's last byte, which a size of 0 does not have.
  if (size == 0) return;
  name[0] = '\0';
  ReadSaverValue("Active", name, size);
  if (std::strcmp(name, TestingSetName) == 0) std::snprintf(name, size, "%s", SoundSetName);
}

void EndTestingSet(const char* activeBefore) {
  layer::RunRegistryTransaction([activeBefore]() -> LONG {
    DeleteSavedSet(TestingSetName);
    WriteSaverValue("Active", activeBefore);
    return ERROR_SUCCESS;
  });
}

// Works from the innermost keys outward, since RegDeleteKeyA refuses a key that still has subkeys:
// the module keys, then "Modules" and "Palette", then the set. It returns 1 whether or not there
// was anything to delete.
int DeleteSavedSet(const char* setName) {
  // An empty name would name the saved-sets key itself, one with a backslash another set's key.
  if (!ValidSetName(setName)) return 1;
  char path[PathSize];
  std::snprintf(path, sizeof path, "Control Panel\\%s\\Saved\\%s\\Modules", SaverName, setName);
  for (const char* module : ModuleNames) {
    RegKey key;
    if (key.Open(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS)) RegDeleteKeyA(key.get(), module);
  }
  SetKeyPath(path, sizeof path, setName);
  if (RegKey key; key.Open(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS)) {
    RegDeleteKeyA(key.get(), "Modules");
    RegDeleteKeyA(key.get(), "Palette");
  }
  SavedKeyPath(path, sizeof path);
  if (RegKey key; key.Open(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS)) {
    // A set imported from a file may hold keys of its own; those go with the set, so a name is
    // never left half deleted.
    if (RegDeleteKeyA(key.get(), setName) != ERROR_SUCCESS) RegDeleteTreeA(key.get(), setName);
  }
  return 1;
}

// A module outside 0 to ModuleCount - 1 stands for the random module and uses the set name as
// given; otherwise the module's name is appended after a space. The random case also changes live
// state, ModuleActive and ShowInfo.
void WriteGeneratedSet(int module, const char* setName, int seconds, int shifted, int effect) {
  char name[SetNameLimit + 1 + 32];
  int m = module;
  if (m < 0 || m >= ModuleCount) {
    m = RandomModule;
    ModuleActive[RandomModule] = 1;
    ShowInfo = 1;
    std::snprintf(name, sizeof name, "%s", setName);
  } else {
    std::snprintf(name, sizeof name, "%s %s", setName, ModuleNames[m]);
  }
  // Stores the record's present control values, not defaults.
  WriteModuleSettings(&ModuleTable[m], name);

  // A palette of its own lets the set be composed without touching the live Palette. The defaults
  // supply whatever is not assigned below.
  auto* scratch = new PaletteAnimator{};
  SetPaletteDefaults(scratch);
  scratch->direction = 1;
  scratch->eventTicks = 2000;
  scratch->seconds = static_cast<std::uint16_t>(seconds);
  scratch->shifted = shifted;
  scratch->allEffect = static_cast<std::uint16_t>(effect);
  for (int c = 0; c < 3; ++c) {
    scratch->effect[c] = static_cast<std::uint16_t>(effect);
    scratch->scale[c] = 100;
    scratch->rampDecay[c] = 80;
    scratch->rampRange[c] = 18;
    scratch->density[c] = 6;
    scratch->fadeFactor[c] = 8;
  }
  scratch->cycleRate = 50;
  scratch->together = 1;
  WritePaletteSettings(scratch, name);
  delete scratch;

  // Takes the general values as they are now, including the ShowInfo set above for the random
  // module.
  WriteGeneralSettings(name);
}

// Each row becomes a set named "[D]", a space and the module's name; the ModuleStar row, for one,
// stores Seconds 20, Shifted 0 and AllEffect 0. Nothing is deleted first: existing values are
// written over.
void WritePresetSets() {
  struct Preset {
    int module, seconds, shifted, effect;
  };
  static constexpr Preset Presets[] = {
      {ModuleBezier, 15, 1, 5}, {ModuleCyclic, 15, 1, 5},  {ModulePattern, 20, 1, 5},
      {ModulePlasma, 15, 1, 5}, {ModulePolygon, 12, 0, 5}, {ModuleSphere, 15, 1, 5},
      {ModuleStain, 5, 1, 5},   {ModuleStar, 20, 0, 0},    {ModuleVortex, 15, 1, 5},
  };
  for (const Preset& p : Presets) WriteGeneratedSet(p.module, PresetPrefix, p.seconds, p.shifted, p.effect);
}

bool SetContainsRandom(const char* setName) {
  char path[PathSize];
  ModuleKeyPath(path, sizeof path, setName, ModuleNames[RandomModule]);
  RegKey key;
  return key.Open(HKEY_CURRENT_USER, path, KEY_READ);
}
