#pragma once
// Property sheets and wizards inside the library: the sheet's record and the page changes that
// the sheet (sheet.cpp) and the wizard buttons (wizard.cpp) share.

#include <memory>
#include <string>
#include <vector>

#include "win/commctrl.h"

namespace layer::ui {

struct SheetPage {
  PROPSHEETPAGEA psp{};  // the copy whose address WM_INITDIALOG receives
  HWND hwnd = nullptr;   // null until first shown
  std::string title;
  HICON icon = nullptr;
};

struct Sheet {
  HWND hwnd = nullptr;
  HWND tab = nullptr;
  bool wizard = false;
  DWORD flags = 0;
  std::vector<std::unique_ptr<SheetPage>> pages;
  int current = -1;
  RECT area{};  // where pages go, in the sheet's client coordinates
  DWORD wizardButtons = PSWIZB_BACK | PSWIZB_NEXT;
  std::string caption;
};

Sheet* SheetOf(HWND hwnd);

// WM_NOTIFY with a PSHNOTIFY from the sheet to a created page; the page's answer.
LRESULT NotifyPage(const Sheet& sheet, int index, UINT code, LPARAM lParam);
// PSN_KILLACTIVE to the current page: true when it lets the sheet move on.
bool LeaveCurrent(Sheet& sheet);
// Makes `index` the current page: created on first show (WM_INITDIALOG), PSN_SETACTIVE, shown.
// Returns the page's PSN_SETACTIVE answer.
LRESULT ActivatePage(Sheet& sheet, int index);
// The index of the page made from template `id`, or -1.
int PageByTemplateId(const Sheet& sheet, LRESULT id);
// Ends the sheet's modal loop with `result`.
void EndSheet(Sheet& sheet, INT_PTR result);
// PSN_RESET to every created page, then the end with 0.
void CancelSheet(Sheet& sheet, bool closeBox);

// Wizards: the buttons and their presses.
void MakeWizardButtons(Sheet& sheet, int left, int top, int width);
void SetWizardButtons(Sheet& sheet, DWORD flags);
void WizardBack(Sheet& sheet);
void WizardNext(Sheet& sheet);
void WizardFinish(Sheet& sheet);
// Default id for Enter: Finish when it shows and is enabled, else Next.
int WizardDefaultId(const Sheet& sheet);

// Buttons of the sheet: created as "BUTTON" children of the sheet's window.
HWND MakeSheetButton(const Sheet& sheet, int id, const char* text, DWORD style, int x, int y, int width, int height);
inline constexpr int kButtonWidth = 75;
inline constexpr int kButtonHeight = 23;
inline constexpr int kMargin = 7;

}  // namespace layer::ui
