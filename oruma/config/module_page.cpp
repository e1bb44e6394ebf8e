// The module pages: one procedure for all eleven, the page parameter naming the module. Each of
// the ten rows edits one control of the module, as a fixed value or as a range and a
// sensitivity followed from a control source. Every edit takes effect in memory at once.

#include <algorithm>
#include <cstdio>

#include "config/config.h"
#include "runtime/module_table.h"

namespace {

// Edits the controls of one module directly in its ModuleTable record. The page keeps its module
// number in DWL_USER from WM_INITDIALOG on, and ModuleOf turns it into the record, clamped to the
// table. ShowControls copies the record to the screen at every activation; the list, box, spin and
// slider handlers copy changes back and mark the settings as changed. Sliders and record have to
// agree throughout, because moving one slider reads all of them back.
ModuleRecord& ModuleOf(HWND page) {
  const auto m = static_cast<int>(GetWindowLongA(page, DWL_USER));
  return ModuleTable[std::clamp(m, 0, ModuleCount - 1)];
}

// The source list stands for its whole row: a page without that list does not use the row.
bool HasRow(HWND page, int row) { return GetDlgItem(page, SourceListId(row)) != nullptr; }

// Relies on programmatic changes sending no WM_HSCROLL or CBN_SELCHANGE, so filling the page does
// not mark the settings as changed.
void ShowControls(HWND page) {
  ModuleRecord& r = ModuleOf(page);
  char caption[64];
  std::snprintf(caption, sizeof caption, "Test %s Settings", r.name);
  SetDlgItemTextA(page, TestModuleButton, caption);
  for (int row = 0; row < ControlCount; ++row) {
    if (!HasRow(page, row)) continue;
    ShowRowMode(page, row, r.source[row]);
    SetupSliderPair(page, LowSliderId(row), LowBoxId(row), r.minimum[row], r.maximum[row], r.rangeLo[row]);
    SetupSliderPair(page, HighSliderId(row), HighBoxId(row), r.minimum[row], r.maximum[row], r.rangeHi[row]);
    SetupSliderPair(page, MainSliderIds[row], ValueBoxId(row), r.minimum[row], r.maximum[row], r.value[row]);
    SetDlgItemInt(page, SenseBoxId(row), static_cast<UINT>(r.sense[row]), FALSE);
    // A source the list does not offer leaves it without a selection.
    SendDlgItemMessageA(page, SourceListId(row), CB_SETCURSEL, static_cast<WPARAM>(r.source[row]), 0);
  }
}

// Goes through all rows instead of finding the list that changed; untouched lists just give back
// the source they already show.
void SourceChanged(HWND page) {
  ModuleRecord& r = ModuleOf(page);
  for (int row = 0; row < ControlCount; ++row) {
    if (!HasRow(page, row)) {
      // A row the page does not have is held at source 0.
      r.source[row] = 0;
      continue;
    }
    const LRESULT selected = SendDlgItemMessageA(page, SourceListId(row), CB_GETCURSEL, 0, 0);
    // A row whose stored source its list does not offer keeps that source.
    if (selected != CB_ERR) r.source[row] = static_cast<std::int32_t>(selected);
    ShowRowMode(page, row, r.source[row]);
  }
  SettingsChanged = 1;
}

// A value, low or high box was left: its typed value, clamped, goes into memory.
bool BoxLeft(HWND page, int id) {
  ModuleRecord& r = ModuleOf(page);
  for (int row = 0; row < ControlCount; ++row) {
    // Stays null until the id matches one of the row's three boxes. Id 1201, for example, is
    // LowBoxId(2), so it selects rangeLo[2] and slider 1181.
    std::int32_t* field = nullptr;
    int slider = 0;
    if (id == ValueBoxId(row)) {
      field = &r.value[row];
      slider = MainSliderIds[row];
    } else if (id == LowBoxId(row)) {
      field = &r.rangeLo[row];
      slider = LowSliderId(row);
    } else if (id == HighBoxId(row)) {
      field = &r.rangeHi[row];
      slider = HighSliderId(row);
    }
    if (field == nullptr) continue;
    *field = ClampTypedValue(page, id, slider, r.minimum[row], r.maximum[row], *field);
    return true;
  }
  return false;
}

bool SenseSpun(HWND page, const NMUPDOWN* notice) {
  ModuleRecord& r = ModuleOf(page);
  for (int row = 0; row < ControlCount; ++row) {
    if (static_cast<int>(notice->hdr.idFrom) != SenseSpinId(row)) continue;
    // The delta is subtracted: from 5, a delta of -1 gives 6 and +1 gives 4. The clamp holds the
    // result at 1 and 10.
    r.sense[row] = std::clamp(r.sense[row] - notice->iDelta, 1, 10);
    SetDlgItemInt(page, SenseBoxId(row), static_cast<UINT>(r.sense[row]), FALSE);
    SettingsChanged = 1;
    return true;
  }
  return false;
}

// First shows the moved slider's position in its box, then stores the positions of all sliders.
// This relies on ShowControls and BoxLeft having kept the other sliders equal to the record.
void SliderMoved(HWND page, HWND slider) {
  ModuleRecord& r = ModuleOf(page);
  const int id = GetDlgCtrlID(slider);
  const int position = static_cast<int>(SendMessageA(slider, TBM_GETPOS, 0, 0));
  for (int row = 0; row < ControlCount; ++row) {
    if (id == MainSliderIds[row]) SetDlgItemInt(page, ValueBoxId(row), static_cast<UINT>(position), TRUE);
    if (id == LowSliderId(row)) SetDlgItemInt(page, LowBoxId(row), static_cast<UINT>(position), TRUE);
    if (id == HighSliderId(row)) SetDlgItemInt(page, HighBoxId(row), static_cast<UINT>(position), TRUE);
  }
  for (int row = 0; row < ControlCount; ++row) {
    // ReadSlider gives 0 for a slider the page lacks, so the fields of unused rows become 0.
    r.value[row] = ReadSlider(page, MainSliderIds[row]);
    r.rangeLo[row] = ReadSlider(page, LowSliderId(row));
    r.rangeHi[row] = ReadSlider(page, HighSliderId(row));
  }
  SettingsChanged = 1;
}

BOOL Command(HWND page, int id, int code) {
  if (id == TestAllButton) {
    RunSettingsTest();
    return TRUE;
  }
  if (id == TestModuleButton) {
    // The other modules are off only in the set saved for the test; TestModuleAlone puts the
    // switches back before it returns.
    TestModuleAlone(static_cast<int>(GetWindowLongA(page, DWL_USER)));
    return TRUE;
  }
  // The source lists have consecutive ids, 1169 to 1178 for ten rows, so a range check recognises
  // them.
  if (code == CBN_SELCHANGE && id >= SourceListId(0) && id <= SourceListId(ControlCount - 1)) {
    SourceChanged(page);
    return TRUE;
  }
  // Typed text is taken over when the box loses the focus, not at each key, so a half-typed number
  // is not clamped.
  if (code == EN_KILLFOCUS) return BoxLeft(page, id) ? TRUE : FALSE;
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK ModulePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
      const auto m = static_cast<int>(sheetPage->lParam);
      // The page structure arrives only with WM_INITDIALOG, so its module number is kept in the
      // window for ModuleOf and the test button.
      SetWindowLongA(page, DWL_USER, m);
      // The choices depend only on the module and are filled in once; the values wait for
      // PSN_SETACTIVE.
      for (int row = 0; row < ControlCount; ++row)
        if (HWND list = GetDlgItem(page, SourceListId(row))) FillSourceList(list, ModuleTable[m].soundCapable[row], 0);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == PSN_SETACTIVE) {
        // Refilled at every activation, so a set loaded on the main page in the meantime shows its
        // values here.
        ShowControls(page);
        SetWindowLongA(page, DWL_MSGRESULT, 0);
        return TRUE;
      }
      if (header->code == UDN_DELTAPOS) return SenseSpun(page, reinterpret_cast<const NMUPDOWN*>(lParam));
      return FALSE;
    }
    case WM_COMMAND: return Command(page, LOWORD(wParam), HIWORD(wParam));
    case WM_HSCROLL:
      // A zero lParam means the window's own scroll bar sent the message, so there is no slider to
      // read.
      if (lParam != 0) SliderMoved(page, reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) EndSettingsTest();
      return FALSE;
    default: return FALSE;
  }
}
