#pragma once
// How the logs and dumps name a button of each BS_ type (a group box is a kind of its own).
// Plain C++, shared by the Linux and the Windows builds.

#include "win/dialog.h"

namespace layer::ui {

inline const char* ButtonKind(UINT type) {
  switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return "checkbox";
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return "radio";
    case BS_DEFPUSHBUTTON: return "defbutton";
    default: return "button";
  }
}

}  // namespace layer::ui
