// Wizards: Back, Next, Finish and Cancel under the pages, and the notices of their presses.
// Next asks the page (PSN_WIZNEXT: -1 stays, 0 goes to the next page, another value names the
// template of the page to go to), then lets it go (PSN_KILLACTIVE) and activates the new page;
// Back does the same backwards; Finish asks PSN_WIZFINISH and ends the wizard when the page
// agrees. PropSheet_SetWizButtons enables Back and Next, or puts Finish in Next's place.

#include "sheet_impl.h"

namespace layer::ui {
namespace {

bool Usable(HWND button) { return button != nullptr && IsWindowVisible(button) && IsWindowEnabled(button); }

void Move(Sheet& sheet, UINT notice, int step) {
  if (sheet.current < 0) return;
  const LRESULT answer = NotifyPage(sheet, sheet.current, notice, 0);
  if (answer == -1) return;
  int target = answer == 0 ? sheet.current + step : PageByTemplateId(sheet, answer);
  if (target < 0 || target >= static_cast<int>(sheet.pages.size())) return;
  if (!LeaveCurrent(sheet)) return;
  // A page that answers PSN_SETACTIVE with -1 is passed over in the same direction.
  while (ActivatePage(sheet, target) == -1) {
    target += step;
    if (target < 0 || target >= static_cast<int>(sheet.pages.size())) return;
  }
}

}  // namespace

void MakeWizardButtons(Sheet& sheet, int left, int top, int width) {
  const int right = left + width;
  const int cancelX = right - kButtonWidth;
  const int nextX = cancelX - kMargin - kButtonWidth;
  const int backX = nextX - kButtonWidth;
  MakeSheetButton(sheet, IDD_PSBACK, "< &Back", BS_PUSHBUTTON | WS_TABSTOP, backX, top, kButtonWidth, kButtonHeight);
  MakeSheetButton(sheet, IDD_PSNEXT, "&Next >", BS_DEFPUSHBUTTON | WS_TABSTOP, nextX, top, kButtonWidth, kButtonHeight);
  HWND finish = MakeSheetButton(sheet, IDD_PSFINISH, "Finish", BS_PUSHBUTTON | WS_TABSTOP, nextX, top, kButtonWidth,
                                kButtonHeight);
  ShowWindow(finish, SW_HIDE);
  MakeSheetButton(sheet, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, cancelX, top, kButtonWidth, kButtonHeight);
  SetWizardButtons(sheet, sheet.wizardButtons);
}

void SetWizardButtons(Sheet& sheet, DWORD flags) {
  sheet.wizardButtons = flags;
  HWND back = GetDlgItem(sheet.hwnd, IDD_PSBACK);
  HWND next = GetDlgItem(sheet.hwnd, IDD_PSNEXT);
  HWND finish = GetDlgItem(sheet.hwnd, IDD_PSFINISH);
  EnableWindow(back, (flags & PSWIZB_BACK) ? TRUE : FALSE);
  if (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) {
    ShowWindow(next, SW_HIDE);
    ShowWindow(finish, SW_SHOW);
    EnableWindow(finish, (flags & PSWIZB_FINISH) ? TRUE : FALSE);
  } else {
    ShowWindow(finish, SW_HIDE);
    ShowWindow(next, SW_SHOW);
    EnableWindow(next, (flags & PSWIZB_NEXT) ? TRUE : FALSE);
  }
}

void WizardBack(Sheet& sheet) {
  if (Usable(GetDlgItem(sheet.hwnd, IDD_PSBACK))) Move(sheet, PSN_WIZBACK, -1);
}

void WizardNext(Sheet& sheet) {
  if (Usable(GetDlgItem(sheet.hwnd, IDD_PSNEXT))) Move(sheet, PSN_WIZNEXT, +1);
}

void WizardFinish(Sheet& sheet) {
  if (!Usable(GetDlgItem(sheet.hwnd, IDD_PSFINISH)) || sheet.current < 0) return;
  if (NotifyPage(sheet, sheet.current, PSN_WIZFINISH, 0) != 0) return;
  EndSheet(sheet, 1);
}

int WizardDefaultId(const Sheet& sheet) {
  return Usable(GetDlgItem(sheet.hwnd, IDD_PSFINISH)) ? IDD_PSFINISH : IDD_PSNEXT;
}

}  // namespace layer::ui
