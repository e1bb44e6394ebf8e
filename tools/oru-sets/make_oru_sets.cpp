// Writes the settings files shipped in the palette saver's distribution. Each set is built the
// way the configuration builds one (the module defaults, then our choices), saved into the
// registry of a scratch root and exported from there, so the files are exactly what an export
// by the saver writes.
//   make_oru_sets OUTPUT_FOLDER      (SAVERS_ROOT names the scratch root)

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/module_table.h"
#include "runtime/palette_engine.h"
#include "runtime/settings_file.h"
#include "runtime/settings_store.h"

namespace {

struct ModuleChoice {
  int module;
  int values[ControlCount];  // value of each control; INT32_MIN keeps the default
};

constexpr int Keep = INT32_MIN;

struct SetChoice {
  const char* name;
  ModuleChoice modules[2];
  int moduleCount;
  int seconds, shifted, effect, cycleRate, density;
  int showName;
};

// Chosen to show each module's kind of picture: slow ribbons, a turning star field, a
// rolling plasma, and a vortex over spheres.
const SetChoice Sets[] = {
    {"Bezier Ribbons", {{ModuleBezier, {3, 6, 80, 24, 6, 40, Keep, Keep, Keep, 1}}}, 1, 20, 1, 2, 40, 6, 0},
    {"Starfield Drift", {{ModuleStar, {60, 2, 6, 3, 2, 5, 10, 5, 1, 1}}}, 1, 25, 0, 0, 50, 6, 0},
    {"Plasma Tides", {{ModulePlasma, {20, 5, Keep, 60, Keep, Keep, Keep, Keep, Keep, 1}}}, 1, 15, 1, 1, 50, 4, 0},
    {"Vortex and Spheres",
     {{ModuleVortex, {60, 150, 40, 40, 2, 5, Keep, Keep, Keep, 1}},
      {ModuleSphere, {120, 12, 5, 30, Keep, Keep, Keep, Keep, Keep, -2}}},
     2,
     12,
     1,
     5,
     35,
     8,
     1},
};

void ResetModules() {
  LoadModules();
  for (int m = 0; m < ModuleCount; ++m) {
    ModuleActive[m] = 0;
    ModuleRecord& r = ModuleTable[m];
    for (int i = 0; i < ControlCount; ++i) {
      r.source[i] = 0;
      r.sense[i] = 10;
      r.rangeLo[i] = r.minimum[i];
      r.rangeHi[i] = r.maximum[i];
    }
  }
}

void ApplyPalette(const SetChoice& s) {
  SetPaletteDefaults(Palette);
  Palette->seconds = static_cast<std::uint16_t>(s.seconds);
  Palette->shifted = s.shifted;
  Palette->allEffect = static_cast<std::uint16_t>(s.effect);
  Palette->cycleRate = s.cycleRate;
  for (int c = 0; c < 3; ++c) {
    Palette->effect[c] = static_cast<std::uint16_t>(s.effect);
    Palette->density[c] = static_cast<std::uint16_t>(s.density);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_oru_sets OUTPUT_FOLDER\n");
    return 2;
  }
  Palette = CreatePaletteAnimator(nullptr);
  for (const SetChoice& s : Sets) {
    ResetModules();
    for (int k = 0; k < s.moduleCount; ++k) {
      const ModuleChoice& choice = s.modules[k];
      ModuleActive[choice.module] = 1;
      ModuleRecord& r = ModuleTable[choice.module];
      for (int i = 0; i < ControlCount; ++i)
        if (choice.values[i] != Keep) r.value[i] = choice.values[i];
      ValidateControls(&r);
    }
    ApplyPalette(s);
    ShowName = s.showName;
    if (!SaveCurrentSet(s.name)) return 1;

    char keyPath[512];
    SetKeyPath(keyPath, sizeof keyPath, s.name);
    const std::string file = std::string(argv[1]) + "/" + s.name + ".ORU";
    if (!WriteSettingsFile(keyPath, file.c_str())) {
      std::fprintf(stderr, "make_oru_sets: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  DestroyPaletteAnimator(Palette);
  return 0;
}
