// The module table and the control operations every module shares.

#include "runtime/module_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/control_defaults.h"
#include "runtime/palette_engine.h"
#include "runtime/settings_store.h"
#include "runtime/sound_link.h"
#include "win/crt.h"

ModuleRecord ModuleTable[ModuleCount];
// Kept apart from the records, so ClearModuleTable leaves these flags alone.
std::int32_t ModuleActive[ModuleCount];
const char* const ModuleNames[ModuleCount] = {"Bezier", "Cyclic", "Pattern", "Plasma", "Polygon", "Sphere",
                                              "Stain",  "Star",   "Vortex",  "Effect", "Random"};

namespace {
// Stays null until the program hands a function over; LoadModules then skips the step.
ModuleRegistration Registration = nullptr;
}  // namespace

void SetModuleRegistration(ModuleRegistration registerModules) { Registration = registerModules; }

// Wipes callbacks, limits and the palette pointer along with the geometry, so LoadModules has to
// run again before the records are used.
void ClearModuleTable() { std::memset(static_cast<void*>(ModuleTable), 0, sizeof ModuleTable); }

// Fills only the callbacks and the link to the first record, through which a module can reach the
// others; the controls are untouched.
void RegisterModule(int index, ModuleCallback step, ModuleCallback prepare, ModuleCallback create, ModuleCallback start,
                    ModuleCallback destroy) {
  ModuleRecord& r = ModuleTable[index];
  r.step = step;
  r.prepare = prepare;
  r.create = create;
  r.start = start;
  r.destroy = destroy;
  r.table = &ModuleTable[0];
}

// The random or live range starts as the full span of the limits, and the source as SourceSet, so
// a control holds still until a loaded set links it.
void SetControlDefault(int index, int control, int defaultValue, int minimum, int maximum) {
  ModuleRecord& r = ModuleTable[index];
  r.value[control] = defaultValue;
  r.rangeLo[control] = r.minimum[control] = minimum;
  r.rangeHi[control] = r.maximum[control] = maximum;
  r.sense[control] = 10;
  r.level[control] = 0.5f;
  r.soundCapable[control] = 0;
  r.source[control] = SourceSet;
}

// Copies the Palette pointer as it is now, so the animator must exist before this runs.
void ApplyModuleDefaults() {
  for (int m = 0; m < ModuleCount; ++m) {
    ModuleTable[m].name = ModuleNames[m];
    ModuleTable[m].palette = Palette;
  }
  for (int k = 0; k < ControlDefaultCount; ++k) {
    const ControlDefault& d = ControlDefaults[k];
    SetControlDefault(d.module, d.control, d.value, d.minimum, d.maximum);
  }
}

// Defaults go in first, so that whatever a saved set does not supply still has a value and limits.
void LoadModules() {
  ApplyModuleDefaults();

  WritePresetSets();

  if (!LoadSavedSet(SoundSetName)) WriteGeneratedSet(-1, SoundSetName, 16, 1, EffectRandom);

  char active[128];
  // The name is loaded only if it could be read. If either step fails, the sound set takes over
  // and is stored as the active one.
  if (!ReadSaverValue("Active", active, sizeof active) || !LoadSavedSet(active)) {
    LoadSavedSet(SoundSetName);
    WriteSaverValue("Active", SoundSetName);
  }

  bool any = false;
  for (int m = 0; m < ModuleCount; ++m) any = any || ModuleActive[m] != 0;
  // With no module switched on nothing would be drawn, so the random module steps in.
  if (!any) ModuleActive[RandomModule] = 1;

  // Comes after the defaults, because SetControlDefault clears the soundCapable marks that
  // registration supplies.
  if (Registration != nullptr) Registration();
  for (ModuleRecord& r : ModuleTable) ValidateControls(&r);
}

// An out-of-range value falls back to a quarter of the maximum plus the minimum: limits 10 and 100
// give 25 + 10 = 35. The strength control falls back to its minimum.
void ValidateControls(ModuleRecord* r) {
  for (int i = 0; i < ControlCount; ++i) {
    if (r->value[i] < r->minimum[i] || r->value[i] > r->maximum[i])
      r->value[i] = i < StrengthControl ? (r->maximum[i] >> 2) + r->minimum[i] : r->minimum[i];
    if (r->rangeLo[i] < r->minimum[i]) r->rangeLo[i] = r->minimum[i];
    if (r->rangeHi[i] > r->maximum[i]) r->rangeHi[i] = r->maximum[i];
  }
}

// A stored range may reach beyond the control's limits (ValidateControls keeps such ends); what
// is drawn or evaluated from it is used within the limits.
void RandomizeControls(ModuleRecord* r) {
  for (int i = 0; i < ControlCount; ++i) {
    if (r->source[i] == SourceSet) continue;
    const int draw = crt::rand();
    // In 64 bits: a range from a stored value may span the whole int range.
    const long long lo = r->rangeLo[i] < r->rangeHi[i] ? r->rangeLo[i] : r->rangeHi[i];
    // Ends may be stored in either order: 20 and 10 give lo 10 and span 11, so a draw of 25 yields
    // 25 % 11 + 10 = 13.
    const long long span = std::llabs(static_cast<long long>(r->rangeHi[i]) - r->rangeLo[i]) + 1;
    r->value[i] = static_cast<std::int32_t>(std::clamp<long long>(draw % span + lo, r->minimum[i], r->maximum[i]));
  }
}

// The source receives the address of the stored level, so it can carry state from one call to the
// next.
float LiveLevel(ModuleRecord* r, int i) {
  const float level = EvaluateSource(r->source[i], &r->level[i], static_cast<float>(r->sense[i]),
                                     static_cast<float>(r->rangeLo[i]), static_cast<float>(r->rangeHi[i]));
  const auto lo = static_cast<float>(r->minimum[i]), hi = static_cast<float>(r->maximum[i]);
  // Also a level that is no number (a range of infinities) comes out as the minimum.
  return level >= lo ? (level <= hi ? level : hi) : lo;
}

std::int32_t LiveValue(ModuleRecord* r, int i) { return TruncateLevel(LiveLevel(r, i)); }

// Relies on the order of the source constants: those below SourceOscillate keep their value.
void UpdateLinkedControls(ModuleRecord* r) {
  for (int i = 0; i < ControlCount; ++i)
    if (r->source[i] >= SourceOscillate) r->value[i] = LiveValue(r, i);
}
