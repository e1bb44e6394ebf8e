#pragma once
// The configuration program: the property sheet's shared state, the operations every page
// uses (slider pairs, the settings test), and the page procedures.

#include <cstdint>

#include "win/commctrl.h"
#include "win/dialog.h"
#include "win/display.h"
#include "win/prsht.h"

extern std::int32_t ConfigurationOpen;
extern std::int32_t SettingsChanged;
// Counts the sets loaded while the sheet is open: a page shown before the last load holds the
// older values and gives none of them back.
extern unsigned SetsLoaded;
extern std::int32_t TestPending;
extern std::int32_t ModeNeedsRestart;

// The configuration's caption and version ("Oruma v3.0.0").
inline constexpr int OrumaMajor = 3;
inline constexpr int OrumaMinor = 0;
inline constexpr int OrumaRelease = 0;

// Slider operations.
void SetupSliderPair(HWND page, int sliderId, int editId, int minimum, int maximum, int value);
int ReadSlider(HWND page, int sliderId);
int ClampTypedValue(HWND page, int editId, int sliderId, int minimum, int maximum, int current);

// The settings test: the current settings run in a second saver process.
void RunSettingsTest();
void TestModuleAlone(int module);
void EndSettingsTest();

// Control-source lists of the module and sound pages.
void FillSourceList(HWND list, int soundCapable, int soundPage);
void ShowRowMode(HWND page, int row, int source);

// The colour-mode note of the main page and the analyser status of the sound page.
void ShowAnalyserStatus(HWND box);

// The display page's helpers.
unsigned long ColourCount(unsigned bits);
void DescribeMode(char* text, std::size_t size, const DEVMODEA* mode);
int RestartWindows(HWND owner);

// The page procedures.
INT_PTR CALLBACK MainPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ModulePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PalettePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SoundPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DisplayPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Control ids of a module page's row i (0..9).
inline constexpr int MainSliderIds[10] = {1099, 1090, 1091, 1092, 1093, 1094, 1095, 1096, 1097, 1098};
inline int ValueBoxId(int row) { return 1000 + row; }
inline int SenseSpinId(int row) { return 1146 + 2 * row; }
inline int SenseBoxId(int row) { return 1147 + 2 * row; }
inline int SourceListId(int row) { return 1169 + row; }
inline int LowSliderId(int row) { return 1179 + row; }
inline int HighSliderId(int row) { return 1189 + row; }
inline int LowBoxId(int row) { return 1199 + row; }
inline int HighBoxId(int row) { return 1209 + row; }
inline constexpr int TestModuleButton = 1086;
inline constexpr int TestAllButton = 1085;
