#pragma once
// The module table: eleven module records in a fixed order, their five callbacks and the
// control operations every module uses.

#include <cstdint>

#include "win/gdi.h"

struct PaletteAnimator;
struct ModuleRecord;

// Every callback takes the module's own record and returns 0; step may return 42 to give up
// the rest of its turns in the current frame.
using ModuleCallback = int (*)(ModuleRecord*);

inline constexpr int ModuleCount = 11;
inline constexpr int ControlCount = 10;
inline constexpr int StrengthControl = 9;
inline constexpr int RandomModule = 10;
inline constexpr int GiveUpFrame = 42;

enum ModuleIndex : int {
  ModuleBezier = 0,
  ModuleCyclic,
  ModulePattern,
  ModulePlasma,
  ModulePolygon,
  ModuleSphere,
  ModuleStain,
  ModuleStar,
  ModuleVortex,
  ModuleEffect,
  ModuleRandom,
};

struct ModuleRecord {
  const char* name;
  std::int32_t width;
  std::int32_t height;
  HDC dc;
  PaletteAnimator* palette;
  ModuleRecord* table;
  std::int32_t source[ControlCount];
  std::int32_t value[ControlCount];
  std::int32_t rangeLo[ControlCount];
  std::int32_t rangeHi[ControlCount];
  std::int32_t minimum[ControlCount];
  std::int32_t maximum[ControlCount];
  std::int32_t sense[ControlCount];
  float level[ControlCount];
  std::int32_t soundCapable[ControlCount];
  ModuleCallback step;
  ModuleCallback prepare;
  ModuleCallback create;
  ModuleCallback start;
  ModuleCallback destroy;
};

extern ModuleRecord ModuleTable[ModuleCount];
extern std::int32_t ModuleActive[ModuleCount];
extern const char* const ModuleNames[ModuleCount];

void RegisterModule(int index, ModuleCallback step, ModuleCallback prepare, ModuleCallback create, ModuleCallback start,
                    ModuleCallback destroy);
void SetControlDefault(int index, int control, int defaultValue, int minimum, int maximum);
void LoadModules();
// The two halves of LoadModules around the loading of the active set: every record named, on
// the palette, with its control defaults; then the sound-capable marks and the callbacks, which
// the modules supply (RegisterModules in modules/modules.h). The program hands that function
// over at its start, so that the runtime names no module.
void ApplyModuleDefaults();
using ModuleRegistration = void (*)();
void SetModuleRegistration(ModuleRegistration registerModules);
void ValidateControls(ModuleRecord* record);
void RandomizeControls(ModuleRecord* record);
void UpdateLinkedControls(ModuleRecord* record);

// A linked control's source evaluated over its range now (EvaluateSource), and that truncated
// toward zero. Both are kept within the control's limits: a stored range may reach far beyond
// them, and the values size a module's work (shapes, copies, pen widths).
float LiveLevel(ModuleRecord* record, int control);
std::int32_t LiveValue(ModuleRecord* record, int control);

// Clears every record to zero (the render thread does this before it fills the geometry).
void ClearModuleTable();
