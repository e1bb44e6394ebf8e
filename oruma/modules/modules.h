/*
 * Gives each module one set of five callbacks with the same signature, so a single table can hold
 * them all. Pattern, Plasma and Polygon keep their working state in file-level variables, so two
 * records of the same module would share it.
 */
#pragma once
// The callbacks of the eleven modules, in registration order: step, prepare, create, start,
// destroy; and the function that puts them into the runtime's module table.

#include "runtime/module_table.h"

// Every module's callbacks and the controls that may follow the sound, into ModuleTable.
void RegisterModules();

int BezierStep(ModuleRecord* self);
int BezierPrepare(ModuleRecord* self);
int BezierCreate(ModuleRecord* self);
int BezierStart(ModuleRecord* self);
int BezierDestroy(ModuleRecord* self);

int CyclicStep(ModuleRecord* self);
int CyclicPrepare(ModuleRecord* self);
int CyclicCreate(ModuleRecord* self);
int CyclicStart(ModuleRecord* self);
int CyclicDestroy(ModuleRecord* self);

// Returns GiveUpFrame while a finished image is held; after the last ring it calls PatternStart
// itself.
int PatternStep(ModuleRecord* self);
int PatternPrepare(ModuleRecord* self);
// Returns 0 even when a buffer can't be allocated; step and start then do nothing.
int PatternCreate(ModuleRecord* self);
int PatternStart(ModuleRecord* self);
int PatternDestroy(ModuleRecord* self);

int PlasmaStep(ModuleRecord* self);
int PlasmaPrepare(ModuleRecord* self);
int PlasmaCreate(ModuleRecord* self);
// Allocates the image on the first call, as PlasmaCreate does nothing; later calls reuse it at its
// old size until PlasmaDestroy.
int PlasmaStart(ModuleRecord* self);
int PlasmaDestroy(ModuleRecord* self);

// Restarts the run after 100 seconds, comparing ticks by signed difference so that a wrapped
// counter still works.
int PolygonStep(ModuleRecord* self);
int PolygonPrepare(ModuleRecord* self);
int PolygonCreate(ModuleRecord* self);
int PolygonStart(ModuleRecord* self);
int PolygonDestroy(ModuleRecord* self);

int SphereStep(ModuleRecord* self);
int SpherePrepare(ModuleRecord* self);
int SphereCreate(ModuleRecord* self);
int SphereStart(ModuleRecord* self);
int SphereDestroy(ModuleRecord* self);

int StainStep(ModuleRecord* self);
int StainPrepare(ModuleRecord* self);
int StainCreate(ModuleRecord* self);
int StainStart(ModuleRecord* self);
int StainDestroy(ModuleRecord* self);

int StarStep(ModuleRecord* self);
int StarPrepare(ModuleRecord* self);
int StarCreate(ModuleRecord* self);
int StarStart(ModuleRecord* self);
int StarDestroy(ModuleRecord* self);

int VortexStep(ModuleRecord* self);
int VortexPrepare(ModuleRecord* self);
int VortexCreate(ModuleRecord* self);
int VortexStart(ModuleRecord* self);
int VortexDestroy(ModuleRecord* self);

int EffectStep(ModuleRecord* self);
int EffectPrepare(ModuleRecord* self);
int EffectCreate(ModuleRecord* self);
int EffectStart(ModuleRecord* self);
int EffectDestroy(ModuleRecord* self);

int RandomStep(ModuleRecord* self);
int RandomPrepare(ModuleRecord* self);
int RandomCreate(ModuleRecord* self);
// Stands where the other groups declare their start callback.
int SwitchSelection(ModuleRecord* self);
int RandomDestroy(ModuleRecord* self);
