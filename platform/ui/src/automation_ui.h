#pragma once
// Scripted answers and the log of dialogs, property sheets and file dialogs.

#include <string>

#include "dialog_impl.h"

namespace layer::ui {

// A modal dialog or sheet is idle: it takes the next scripted answer. A dialog understands
// "ok" (its OK or default button) and "cancel"; a sheet also "apply", "next", "back" and
// "finish". Scripted input acts on the dialog as a user would and then goes on with the next
// answer (each is logged as {"kind":"input",...}):
//   tab:N            a sheet's tab N (0 = first)
//   click:ID         presses button ID
//   check:ID[=0|1]   sets check box or radio button ID (1 when no value is given)
//   select:ID=N      chooses entry N (or the entry of that text) of a list or combo box
//   slide:ID=N       drags trackbar ID to N
//   type:ID=TEXT     types TEXT into edit box ID (or a combo box's edit field) and leaves it
//   spin:ID=up|down  clicks an arrow of up-down control ID
//   wait:MS          lets the dialog idle MS milliseconds (it paints, its timers run)
// On a sheet, ID is looked up in the current page, then among the sheet's buttons. A control
// that is missing, hidden or disabled takes no input. An answer that fits nothing is reported
// on stderr and logged; the dialog then runs until its own end or SAVERS_RUN_MS.
void TakeDialogAnswer(HWND dialog);

// One SAVERS_UI_LOG line for a modal dialog that was shown and has ended.
void LogDialog(HWND dialog, const DialogState& state, INT_PTR result);

// "403" gives the number 403, any other name a JSON string.
std::string TemplateJson(const std::string& name);

// A property sheet's part in TakeDialogAnswer: true when it understood the answer.
bool SheetAnswer(HWND sheet, const std::string& answer);
bool IsSheet(HWND hwnd);

}  // namespace layer::ui
