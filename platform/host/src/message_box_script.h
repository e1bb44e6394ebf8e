#pragma once
// What a message box is, for its log record and its scripted answer: its kind of buttons, its
// icon, its default button; and the logged call around the platform's own box. Plain C++,
// shared by the Linux and the Windows builds.

#include <vector>

#include "layer/automation.h"
#include "win/user.h"

namespace layer::host::detail {

struct Button {
  int id;
  const char* word;  // the answer that names it in SAVERS_ANSWERS and the log
};

struct Kind {
  const char* name;
  std::vector<Button> buttons;
};

// The buttons MB_OK, MB_YESNO, ... of a box's type, and the name of its icon.
Kind KindOf(UINT type);
const char* IconName(UINT type);
// MB_DEFBUTTONn picks the default; the first button otherwise.
const Button& DefaultButton(const Kind& kind, UINT type);
// The next scripted answer (the default with none left, or one that names no button of the
// box), noted in the box's log record.
int Scripted(const Kind& kind, UINT type, automation::JsonRecord* log);

// MessageBoxA as the programs call it: logged to SAVERS_UI_LOG, answered by script under
// SAVERS_ANSWERS, else shown by `show`, the platform's own box, which returns the button's id.
using ShowBox = int (*)(HWND owner, const Kind& kind, const char* text, const char* caption, UINT type);
int LoggedMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type, ShowBox show);

}  // namespace layer::host::detail
