#pragma once
// Scripted answers and the log of dialogs, property sheets and file dialogs.

#include <string>

#include "dialog_impl.h"

namespace layer::ui {

// A modal dialog or sheet is idle: it takes the next scripted answer. A dialog understands
// "ok" (its OK or default button) and "cancel"; a sheet also "apply", "next", "back" and
// "finish". An answer of another kind is reported on stderr and logged; the dialog then runs
// until its own end or SAVERS_RUN_MS.
void TakeDialogAnswer(HWND dialog);

// One SAVERS_UI_LOG line for a modal dialog that was shown and has ended.
void LogDialog(HWND dialog, const DialogState& state, INT_PTR result);

// "403" gives the number 403, any other name a JSON string.
std::string TemplateJson(const std::string& name);

// A property sheet's part in TakeDialogAnswer: true when it understood the answer.
bool SheetAnswer(HWND sheet, const std::string& answer);
bool IsSheet(HWND hwnd);

}  // namespace layer::ui
