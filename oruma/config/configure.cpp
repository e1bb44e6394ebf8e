// The configuration program's entry: the in-memory settings are prepared as the saver prepares
// them, the fifteen-page property sheet (or, under a "SETUP.EXE" name, the setup wizard) runs
// over them, and everything is torn down again.
// Also the operations all pages share: the slider pairs and the settings test.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "runtime/module_table.h"
#include "runtime/palette_engine.h"
#include "runtime/saver.h"
#include "runtime/settings_store.h"
#include "runtime/sound_link.h"
#include "setup/setup.h"
#include "win/gdi.h"
#include "win/process.h"
#include "win/scrnsave.h"
#include "win/system.h"

// Runs one configuration session inside the saver's configure dialog. ScreenSaverConfigureDialog
// opens the palette animator and the sound link, loads the module settings, then blocks in the
// setup wizard or the property sheet and releases everything afterwards. The pages edit the global
// settings in memory, and SettingsChanged marks edits not yet saved. A settings test goes through
// the saved sets: RunSettingsTest stores memory as a temporary set and starts the program again,
// and EndSettingsTest ends that set with the active name noted before.
std::int32_t ConfigurationOpen = 0;
std::int32_t SettingsChanged = 0;
unsigned SetsLoaded = 0;
std::int32_t TestPending = 0;

namespace {

// One tab of the sheet. The parameter reaches the page procedure as the page's lParam; for the
// module pages it is the index into ModuleTable, 0 for Beziers up to 10 for Random.
struct PageEntry {
  const char* title;
  const char* templateName;
  WORD icon;
  DLGPROC proc;
  LPARAM parameter;
};

// The pages in tab order.
const PageEntry Pages[] = {
    {"Beziers", "DLGBEZIER", 103, ModulePageProc, 0},  {"Cyclics", "DLGCYCLIC", 103, ModulePageProc, 1},
    {"Pattern", "DLGPATTERN", 103, ModulePageProc, 2}, {"Plasma", "DLGPLASMA", 103, ModulePageProc, 3},
    {"Polygons", "DLGPOLY", 103, ModulePageProc, 4},   {"Spheres", "DLGSPHERE", 103, ModulePageProc, 5},
    {"Stain", "DLGSTAIN", 103, ModulePageProc, 6},     {"Star", "DLGSTAR", 103, ModulePageProc, 7},
    {"Vortex", "DLGVORTEX", 103, ModulePageProc, 8},   {"Effects", "DLGEFFECT", 103, ModulePageProc, 9},
    {"Random", "DLGRANDOM", 103, ModulePageProc, 10},  {"Palette", "DLGPALETTE", 104, PalettePageProc, 0},
    {"Sound", "DLGSOUND", 107, SoundPageProc, 0},      {"Main Settings", "DLGMAIN", 105, MainPageProc, 0},
    {"Display", "DLGVIDEO", 106, DisplayPageProc, 0},
};
constexpr int PageCount = sizeof Pages / sizeof Pages[0];
// Zero-based position of "Main Settings" in Pages. A page inserted before it means raising this
// number, or the sheet opens on another tab.
constexpr int MainPageIndex = 13;

// Copies Pages into the structures the property sheet wants and runs it. The sheet is modal:
// PropertySheetA returns only after it has closed, so the local page array lives long enough.
void RunConfigurationSheet(HWND owner, const char* caption) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  PROPSHEETPAGEA pages[PageCount]{};
  for (int i = 0; i < PageCount; ++i) {
    pages[i].dwSize = sizeof(PROPSHEETPAGEA);
    pages[i].dwFlags = PSP_USETITLE | PSP_USEICONID;
    pages[i].hInstance = instance;
    pages[i].pszTemplate = Pages[i].templateName;
    pages[i].pszIcon = MAKEINTRESOURCEA(Pages[i].icon);
    pages[i].pszTitle = Pages[i].title;
    pages[i].pfnDlgProc = Pages[i].proc;
    pages[i].lParam = Pages[i].parameter;
  }
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  // PSH_PROPSHEETPAGE says that ppsp is an array of page structures, not of page handles.
  // PSH_NOAPPLYNOW leaves out the Apply button.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_USEICONID;
  header.hwndParent = owner;
  header.hInstance = instance;
  header.pszIcon = MAKEINTRESOURCEA(102);
  header.pszCaption = caption;
  header.nPages = PageCount;
  header.nStartPage = MainPageIndex;
  header.ppsp = pages;
  PropertySheetA(&header);
}

}  // namespace

BOOL WINAPI ScreenSaverConfigureDialog(HWND hDlg, UINT, WPARAM, LPARAM) {
  // The dialog procedure is entered again for later messages, even while the sheet runs; the flag
  // lets only the first call start a session.
  if (ConfigurationOpen) return TRUE;
  ConfigurationOpen = 1;
  InitCommonControls();

  HDC dc = GetDC(hDlg);
  Palette = CreatePaletteAnimator(dc);
  SoundBlock = OpenSoundLink();
  // A failed open gives back the palette animator and the DC taken so far and ends the dialog
  // before any setting is loaded.
  if (SoundBlock == nullptr) {
    DestroyPaletteAnimator(Palette);
    Palette = nullptr;
    ReleaseDC(hDlg, dc);
    EndDialog(hDlg, 0);
    return 0;
  }
  Configuring = 1;
  WriteRegistryDword(HKEY_CURRENT_USER, "Software\\Oruma", "Current Version", REG_DWORD, SaverVersion);
  LoadModules();

  // Raises the attach count for as long as the wizard or sheet runs; the -1 after it must stay
  // paired with this.
  Add(SoundBlock, attachCount, 1);
  if (RunningAsSetup()) {
    RunSetupWizard(hDlg);
  } else {
    char caption[256];
    std::snprintf(caption, sizeof caption, "Oruma v%d.%d.%d", OrumaMajor, OrumaMinor, OrumaRelease);
    // With the analyser's version: "%s w/Aurvox v%d.%d" of the caption above.
    if (Get(SoundBlock, analyserMajor) != 0)
      std::snprintf(caption, sizeof caption, "Oruma v%d.%d.%d w/Aurvox v%d.%d", OrumaMajor, OrumaMinor, OrumaRelease,
                    Get(SoundBlock, analyserMajor), Get(SoundBlock, analyserMinor));
    RunConfigurationSheet(hDlg, caption);
  }
  Add(SoundBlock, attachCount, -1);

  // A test the user never came back from must not leave its temporary set active.
  EndSettingsTest();
  // The animator was created on this DC, so it goes before the DC is released.
  DestroyPaletteAnimator(Palette);
  Palette = nullptr;
  ReleaseDC(hDlg, dc);
  EndDialog(hDlg, 0);
  CloseSoundLink(SoundBlock);
  SoundBlock = nullptr;
  return 0;
}

// ---- Slider operations ----

void SetupSliderPair(HWND page, int sliderId, int editId, int minimum, int maximum, int value) {
  // The range is set before the position because a trackbar limits a new position to its current
  // range. Both ends travel as 16-bit words.
  SendDlgItemMessageA(page, sliderId, TBM_SETRANGE, TRUE,
                      MAKELPARAM(static_cast<WORD>(minimum), static_cast<WORD>(maximum)));
  // Keeps the number of tick steps to about 24 at most: 0..255 gives 255 / 24 + 1 = 11, 0..10
  // gives 1. The + 1 keeps the frequency above zero for narrow ranges.
  SendDlgItemMessageA(page, sliderId, TBM_SETTICFREQ, static_cast<WPARAM>((maximum - minimum) / 24 + 1), 0);
  SendDlgItemMessageA(page, sliderId, TBM_SETPOS, TRUE, value);
  SetDlgItemInt(page, editId, static_cast<UINT>(value), TRUE);
}

// A page without this slider yields 0, which the caller cannot tell from a real position of 0.
int ReadSlider(HWND page, int sliderId) {
  HWND slider = GetDlgItem(page, sliderId);
  if (slider == nullptr) return 0;
  return static_cast<int>(SendMessageA(slider, TBM_GETPOS, 0, 0));
}

// Returns the value for the caller to store. Text that is no number counts as 0 before clamping,
// so a range of 1 to 10 turns it into 1. Only a result that differs from the current value marks
// the settings as changed, so just passing through a box does not.
int ClampTypedValue(HWND page, int editId, int sliderId, int minimum, int maximum, int current) {
  BOOL ok = FALSE;
  int value = static_cast<int>(GetDlgItemInt(page, editId, &ok, TRUE));
  if (!ok) value = 0;
  value = std::clamp(value, minimum, maximum);
  if (value != current) {
    SetupSliderPair(page, sliderId, editId, minimum, maximum, value);
    SettingsChanged = 1;
  }
  return value;
}

// ---- The settings test ----

void RunSettingsTest() {
  TestPending = 1;
  // The active name is noted before the testing set is saved, so EndSettingsTest has the user's
  // own choice to hand back.
  ReadActiveBeforeTest(SavedActiveName, sizeof SavedActiveName);
  SaveCurrentSet(TestingSetName);
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  // The path is quoted so that a folder with blanks still names the program.
  char command[MAX_PATH + 8];
  // The 8 extra bytes cover two quotes, " /S" and the terminator: a path of 259 characters needs
  // 265 of the 268.
  std::snprintf(command, sizeof command, "\"%s\" /S", path);
  if (WinExec(command, SW_SHOWNORMAL) < 32) MessageBeep(0);
}

// Switches all modules but one off just long enough for RunSettingsTest to save the set. The other
// process cannot see this memory, so the real switches can return as soon as the set is stored.
void TestModuleAlone(int module) {
  std::int32_t saved[ModuleCount];
  std::memcpy(saved, ModuleActive, sizeof saved);
  std::memset(ModuleActive, 0, sizeof ModuleActive);
  ModuleActive[module] = 1;
  RunSettingsTest();
  std::memcpy(ModuleActive, saved, sizeof saved);
}

// Does nothing unless a test is pending, so pages can call it on every activation and the closing
// code once more.
void EndSettingsTest() {
  if (!TestPending) return;
  TestPending = 0;
  EndTestingSet(SavedActiveName);
}

// ---- Control-source lists ----

void FillSourceList(HWND list, int soundCapable, int soundPage) {
  auto add = [list](const char* text) { SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); };
  if (soundPage) {
    add("Unused");
  } else {
    // The order is binding: the module pages store the selected index directly as the source
    // number, so these two entries take the numbers 0 and 1.
    add("Set");
    add("Random");
  }
  if (!soundCapable) return;
  for (int source = SourceOscillate; source < SourceCount; ++source) add(SourceNames[source]);
}

void ShowRowMode(HWND page, int row, int source) {
  // The main slider and its value box serve a fixed value, the sensitivity and range controls a
  // followed one. Exactly one of the two groups is shown for a row.
  const int fixed = source == SourceSet ? SW_SHOW : SW_HIDE;
  const int followed = source == SourceSet ? SW_HIDE : SW_SHOW;
  auto show = [page](int id, int how) {
    if (HWND control = GetDlgItem(page, id)) ShowWindow(control, how);
  };
  show(MainSliderIds[row], fixed);
  show(ValueBoxId(row), fixed);
  for (int id : {SenseSpinId(row), SenseBoxId(row), LowSliderId(row), HighSliderId(row), LowBoxId(row), HighBoxId(row)})
    show(id, followed);
}
