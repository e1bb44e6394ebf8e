// The eleven modules put into the runtime's module table: their callbacks, and which of their
// controls may follow the sound.

#include "modules/modules.h"
#include "runtime/module_table.h"

namespace {

// Two constant tables drive one registration pass: the first sets sound flags per control, the
// second supplies five callbacks per module, with the row number serving as module number.
struct SoundCapableControls {
  int module;
  // Control 0 is valid and unused places are zero-filled, so the -1 must be written out; five
  // controls, as for Star, fill the array.
  int controls[6];  // ended by -1
};

constexpr SoundCapableControls SoundCapable[] = {
    {ModuleBezier, {1, 4, -1}}, {ModuleCyclic, {1, 3, 4, 5, -1}},  {ModulePolygon, {1, 2, -1}},
    {ModuleSphere, {0, 1, -1}}, {ModuleStar, {1, 2, 3, 4, 5, -1}}, {ModuleVortex, {1, 2, 5, -1}},
};

struct ModuleCallbacks {
  // All five share one type, so the compiler would accept a row with two of them swapped.
  ModuleCallback step, prepare, create, start, destroy;
};

// Rows must follow module numbering. Random's start slot holds SwitchSelection, so starting it
// picks a selection at once, and RandomStep repeats that when the time is up.
constexpr ModuleCallbacks Callbacks[ModuleCount] = {
    {BezierStep, BezierPrepare, BezierCreate, BezierStart, BezierDestroy},
    {CyclicStep, CyclicPrepare, CyclicCreate, CyclicStart, CyclicDestroy},
    {PatternStep, PatternPrepare, PatternCreate, PatternStart, PatternDestroy},
    {PlasmaStep, PlasmaPrepare, PlasmaCreate, PlasmaStart, PlasmaDestroy},
    {PolygonStep, PolygonPrepare, PolygonCreate, PolygonStart, PolygonDestroy},
    {SphereStep, SpherePrepare, SphereCreate, SphereStart, SphereDestroy},
    {StainStep, StainPrepare, StainCreate, StainStart, StainDestroy},
    {StarStep, StarPrepare, StarCreate, StarStart, StarDestroy},
    {VortexStep, VortexPrepare, VortexCreate, VortexStart, VortexDestroy},
    {EffectStep, EffectPrepare, EffectCreate, EffectStart, EffectDestroy},
    {RandomStep, RandomPrepare, RandomCreate, SwitchSelection, RandomDestroy},
};

}  // namespace

void RegisterModules() {
  // Flags are only set here; controls not listed keep what the table holds.
  for (const SoundCapableControls& s : SoundCapable)
    for (int i = 0; s.controls[i] >= 0; ++i) ModuleTable[s.module].soundCapable[s.controls[i]] = 1;
  for (int m = 0; m < ModuleCount; ++m) {
    const ModuleCallbacks& c = Callbacks[m];
    RegisterModule(m, c.step, c.prepare, c.create, c.start, c.destroy);
  }
}
