// The "Main Settings" page: which modules run, the CPU usage, two switches, the saved-set list
// with its operations, the settings files and the preview.

#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "runtime/module_table.h"
#include "runtime/settings_file.h"
#include "runtime/settings_store.h"
#include "win/gdi.h"

namespace {

// The module boxes in module order.
constexpr int ModuleBoxIds[ModuleCount] = {1021, 1041, 1060, 1061, 1062, 1082, 1083, 1084, 1099, 1046, 1070};

// Ties a radio button to the Priority value it stands for. A stored priority outside the table
// leaves all of the buttons clear, and CollectSettings then keeps that value.
struct PriorityButton {
  int id;
  std::int32_t priority;
};
constexpr PriorityButton PriorityButtons[] = {{1065, 128}, {1067, 32}, {1066, 64}};

constexpr int ClearScreenBox = 1036;
constexpr int ShowTitlesBox = 1291;
constexpr int NameBox = 1078;
constexpr int SaveButton = 1080;
constexpr int DeleteButton = 1077;
constexpr int ExportButton = 1047;
constexpr int ImportButton = 1054;
constexpr int PreviewButton = 1085;
constexpr int NoteBox = 1059;

bool IsChecked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// Copies memory into the boxes. CheckDlgButton sends no BN_CLICKED, so showing a set does not mark
// it as changed.
void ShowSettings(HWND page) {
  for (int m = 0; m < ModuleCount; ++m) CheckDlgButton(page, ModuleBoxIds[m], ModuleActive[m] ? BST_CHECKED : 0);
  for (const PriorityButton& b : PriorityButtons)
    CheckDlgButton(page, b.id, Priority == b.priority ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, ClearScreenBox, ClearFirst ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, ShowTitlesBox, ShowName ? BST_CHECKED : BST_UNCHECKED);
}

// The reverse of ShowSettings. Clicks on the boxes do not touch memory themselves, so this has to
// run before anything saves or tests the settings.
void CollectSettings(HWND page) {
  for (int m = 0; m < ModuleCount; ++m) ModuleActive[m] = IsChecked(page, ModuleBoxIds[m]) ? 1 : 0;
  for (const PriorityButton& b : PriorityButtons)
    if (IsChecked(page, b.id)) Priority = b.priority;
  ClearFirst = IsChecked(page, ClearScreenBox) ? 1 : 0;
  ShowName = IsChecked(page, ShowTitlesBox) ? 1 : 0;
}

// The list entry whose whole text equals the name, letter case ignored, or CB_ERR.
LRESULT EntryOf(HWND page, const char* name) {
  return SendDlgItemMessageA(page, NameBox, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(name));
}

// For a name not in the list EntryOf gives CB_ERR, which is -1, and CB_SETCURSEL with -1 clears
// the selection.
void SelectEntry(HWND page, const char* name) {
  SendDlgItemMessageA(page, NameBox, CB_SETCURSEL, static_cast<WPARAM>(EntryOf(page, name)), 0);
}

void FillSavedSetList(HWND page) {
  char path[300];
  SavedKeyPath(path, sizeof path);
  HKEY key = nullptr;
  // Creating rather than opening the key makes a first run find an empty list instead of an error.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) == ERROR_SUCCESS) {
    for (DWORD index = 0; index < 1000; ++index) {
      char name[128];
      // RegEnumKeyExA overwrites the size with the length of the name found, so it is set afresh
      // for each key.
      DWORD size = sizeof name;
      const LONG result = RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
      // A stored name too long for a set name (not one this saver writes) hides no other set.
      if (result == ERROR_MORE_DATA) continue;
      if (result != ERROR_SUCCESS) break;
      SendDlgItemMessageA(page, NameBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    RegCloseKey(key);
  }
  char active[128] = "";
  ReadSaverValue("Active", active, sizeof active);
  SelectEntry(page, active);
}

// Runs each time the page is shown, so a mode switched on the "Display" page is reflected on
// return. A depth of 8 bits gives 256 colours and the short note.
void ShowColourNote(HWND page) {
  HDC screen = GetDC(nullptr);
  const unsigned bits = static_cast<unsigned>(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES));
  ReleaseDC(nullptr, screen);
  const unsigned long colours = ColourCount(bits);
  char note[512];
  if (colours != 256)
    std::snprintf(note, sizeof note,
                  "You are running in a %lu color video mode.  Many animation features are only available in 256 "
                  "color video modes.  To change your video mode, use the 'Display' panel.  Please consult the "
                  "documentation for more information on video modes.",
                  colours);
  else
    std::snprintf(note, sizeof note, "All screen saver features are fully functional in this video mode.");
  SetDlgItemTextA(page, NoteBox, note);
}

// Once edited, the settings no longer match the named set. Showing the scratch name makes a plain
// Save go there instead of overwriting the set the edit started from.
void MarkScratch(HWND page) {
  SettingsChanged = 1;
  SetDlgItemTextA(page, NameBox, ScratchSetName);
}

// Loads the set of that name, makes it active and shows it.
void ChooseSet(HWND page, const char* name) {
  LoadSavedSet(name);
  // Tells pages shown before this load that the values in their controls are out of date.
  ++SetsLoaded;
  WriteSaverValue("Active", name);
  ShowSettings(page);
  // Memory now equals the stored set, so closing the sheet has nothing to put into the scratch
  // set.
  SettingsChanged = 0;
}

// Reads the text from the list entry, because at CBN_SELCHANGE the edit field still holds the
// previous name.
void SelectionChanged(HWND page) {
  const LRESULT index = SendDlgItemMessageA(page, NameBox, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return;
  // The reported length leaves out the terminator: 127 characters just fit, and from 128 on the
  // entry is ignored.
  char name[128] = "";
  if (SendDlgItemMessageA(page, NameBox, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) >= LRESULT{sizeof name})
    return;
  SendDlgItemMessageA(page, NameBox, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name));
  ChooseSet(page, name);
}

// An empty name saves to the scratch set. A new name is also added to the list, but as EntryOf
// ignores letter case, "calm" adds no second entry beside "Calm".
void SaveSelection(HWND page) {
  CollectSettings(page);
  char name[128] = "";
  GetDlgItemTextA(page, NameBox, name, sizeof name);
  if (name[0] == '\0') {
    SaveCurrentSet(ScratchSetName);
  } else {
    if (EntryOf(page, name) == CB_ERR)
      SendDlgItemMessageA(page, NameBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SaveCurrentSet(name);
  }
  SettingsChanged = 0;
}

// Only a name found in the list is deleted. The settings in memory stay as they are, so the set
// can still be saved again.
void DeleteSelection(HWND page) {
  char name[128] = "";
  GetDlgItemTextA(page, NameBox, name, sizeof name);
  const LRESULT index = EntryOf(page, name);
  if (index == CB_ERR) return;
  SendDlgItemMessageA(page, NameBox, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
  DeleteSavedSet(name);
}

void Export(HWND page) {
  char name[128] = "";
  GetDlgItemTextA(page, NameBox, name, sizeof name);
  // An empty name would export the whole saved-sets key: there is nothing to store or export.
  if (name[0] == '\0') return;
  // The export is given just a name, so the boxes are collected and the set stored first;
  // otherwise the file would lack the latest edits.
  CollectSettings(page);
  SaveCurrentSet(name);
  ExportSettingsFile(name);
}

// A cancelled or failed import leaves list and settings alone. CB_SETCURSEL sends no
// CBN_SELCHANGE, so selecting the entry does not load the set and ChooseSet has to do it.
void Import(HWND page) {
  char name[128] = "";
  if (!ImportSettingsFileInteractive(page, name)) return;
  if (EntryOf(page, name) == CB_ERR)
    SendDlgItemMessageA(page, NameBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SelectEntry(page, name);
  ChooseSet(page, name);
}

// Clicks on the setting boxes only mark the settings as edited; their values are read later by
// CollectSettings.
BOOL Command(HWND page, int id, int code) {
  for (int boxId : ModuleBoxIds)
    if (id == boxId && code == BN_CLICKED) return MarkScratch(page), TRUE;
  for (const PriorityButton& b : PriorityButtons)
    if (id == b.id && code == BN_CLICKED) return MarkScratch(page), TRUE;
  switch (id) {
    case ClearScreenBox:
    case ShowTitlesBox:
      if (code == BN_CLICKED) MarkScratch(page);
      return TRUE;
    case NameBox:
      if (code == CBN_SELCHANGE) SelectionChanged(page);
      return TRUE;
    case SaveButton: SaveSelection(page); return TRUE;
    case DeleteButton: DeleteSelection(page); return TRUE;
    case ExportButton: Export(page); return TRUE;
    case ImportButton: Import(page); return TRUE;
    case PreviewButton:
      // The test saves what is in memory, so the boxes must be collected first.
      CollectSettings(page);
      RunSettingsTest();
      return TRUE;
    default: return FALSE;
  }
}

// A dialog procedure's return value only says that the notice was handled; the answer to the sheet
// goes through DWL_MSGRESULT.
BOOL Notice(HWND page, const NMHDR* header) {
  switch (header->code) {
    case PSN_SETACTIVE:
      // An edit on another page sets the same flag, and the name box catches up when this page is
      // shown again.
      if (SettingsChanged) SetDlgItemTextA(page, NameBox, ScratchSetName);
      ShowColourNote(page);
      SetWindowLongA(page, DWL_MSGRESULT, 0);
      return TRUE;
    case PSN_KILLACTIVE:
      // Collected on leaving, so a test started from a module page runs with the module boxes as
      // last set here. FALSE lets the page change go ahead.
      CollectSettings(page);
      SetWindowLongA(page, DWL_MSGRESULT, FALSE);
      return TRUE;
    case PSN_APPLY:
      CollectSettings(page);
      // OK without a Save keeps the edits in the scratch set. With nothing changed, no set is
      // written.
      if (SettingsChanged) SaveCurrentSet(ScratchSetName);
      SetWindowLongA(page, DWL_MSGRESULT, PSNRET_NOERROR);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK MainPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The limit is set before the list is filled, so the user cannot type a longer name than a
      // set may have.
      SendDlgItemMessageA(page, NameBox, CB_LIMITTEXT, SetNameLimit, 0);
      FillSavedSetList(page);
      ShowSettings(page);
      return TRUE;
    case WM_COMMAND: return Command(page, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY: return Notice(page, reinterpret_cast<const NMHDR*>(lParam));
    case WM_ACTIVATE:
      // Coming back to the page counts as the end of a running test; EndSettingsTest returns at
      // once when there is none.
      if (LOWORD(wParam) != WA_INACTIVE) EndSettingsTest();
      return FALSE;
    default: return FALSE;
  }
}
