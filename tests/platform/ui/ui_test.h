/*
 * Turns window handles and raw messages into things a test can drive and compare. Widgets are
 * looked up from handles, so a test can send input through Qt, while activation and pumping bring
 * windows and queues to a settled state. Describe renders one message as a line of text and leans
 * on CommandCode to name a notification by the class of its control. No state is kept here between
 * calls, but Describe asks the controls for their current values while it formats, so it belongs
 * inside the handling of the message.
 */
#pragma once
// Helpers of the dialog tests: the widget behind a control, activation, and a record of the
// notices a dialog procedure receives, written as readable lines.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/classes.h"
#include "host/controls.h"
#include "host/window.h"
#include "win/commctrl.h"
#include "win/system.h"

namespace ui_test {

// A control's own widget wins over the frame; an unknown handle gives null, which callers have to
// check.
inline QWidget* WidgetOf(HWND hwnd) {
  auto window = layer::host::detail::Find(hwnd);
  if (!window) return nullptr;
  if (window->control) return window->control->Widget();
  return window->frame;
}

// Null means either an unknown handle or a widget of another type, because qobject_cast passes
// null through.
template <typename T>
T* WidgetAs(HWND hwnd) {
  return qobject_cast<T*>(WidgetOf(hwnd));
}

// Makes a top-level window the active one, as a click on it would.
inline bool Activate(HWND top) {
  QWidget* frame = WidgetOf(top);
  if (frame == nullptr) return false;
  // Activation belongs to top-level windows, so a child's handle is accepted and resolved to the
  // window around it.
  frame = frame->window();
  frame->activateWindow();
  if (QTest::qWaitForWindowActive(frame, 300) && frame->isActiveWindow()) return true;
  // The offscreen platform does not always hand activation over between windows.
  QApplication::setActiveWindow(frame);
  // Delivers the events of the activation change before the result is read.
  QApplication::processEvents();
  return frame->isActiveWindow();
}

// Runs the posted messages of this thread.
inline void Pump() {
  // Qt's events go first, so that messages posted by their handlers are drained by the loop in the
  // same call.
  QApplication::processEvents();
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// The class has to be known first because the codes overlap between classes: the value 1 is
// CBN_SELCHANGE for a combo box and LBN_SELCHANGE for a list box. A code outside the lists keeps
// its class prefix with a question mark.
inline const char* CommandCode(HWND control, WORD code) {
  char cls[32] = "";
  auto window = layer::host::detail::Find(control);
  // An unknown handle leaves the name empty, which matches no class and ends in "?".
  if (window) std::snprintf(cls, sizeof cls, "%s", window->cls->name.c_str());
  const std::string c = cls;
  if (c == "BUTTON") return code == BN_CLICKED ? "BN_CLICKED" : "BN_?";
  if (c == "EDIT") {
    switch (code) {
      case EN_SETFOCUS: return "EN_SETFOCUS";
      case EN_KILLFOCUS: return "EN_KILLFOCUS";
      case EN_CHANGE: return "EN_CHANGE";
      case EN_UPDATE: return "EN_UPDATE";
      default: return "EN_?";
    }
  }
  if (c == "COMBOBOX") {
    switch (code) {
      case CBN_SELCHANGE: return "CBN_SELCHANGE";
      case CBN_SETFOCUS: return "CBN_SETFOCUS";
      case CBN_KILLFOCUS: return "CBN_KILLFOCUS";
      case CBN_EDITCHANGE: return "CBN_EDITCHANGE";
      case CBN_EDITUPDATE: return "CBN_EDITUPDATE";
      case CBN_DROPDOWN: return "CBN_DROPDOWN";
      case CBN_CLOSEUP: return "CBN_CLOSEUP";
      default: return "CBN_?";
    }
  }
  if (c == "LISTBOX") {
    switch (code) {
      case LBN_SELCHANGE: return "LBN_SELCHANGE";
      case LBN_SETFOCUS: return "LBN_SETFOCUS";
      case LBN_KILLFOCUS: return "LBN_KILLFOCUS";
      case LBN_DBLCLK: return "LBN_DBLCLK";
      default: return "LBN_?";
    }
  }
  return "?";
}

// One line per notice: "WM_COMMAND 1010 EN_CHANGE", "WM_HSCROLL 1040 TB_LINEDOWN 0 at 11", ...
inline std::string Describe(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  // An empty result means that the message is not one to record. Longer lines are cut to the
  // buffer, terminator included.
  char line[160] = "";
  switch (msg) {
    case WM_INITDIALOG:
      std::snprintf(line, sizeof line, "WM_INITDIALOG focus %d param %ld", GetDlgCtrlID(reinterpret_cast<HWND>(wParam)),
                    static_cast<long>(lParam));
      break;
    case WM_COMMAND: {
      const HWND control = reinterpret_cast<HWND>(lParam);
      std::snprintf(line, sizeof line, "WM_COMMAND %d %s", LOWORD(wParam),
                    control != nullptr ? CommandCode(control, HIWORD(wParam)) : "(no control)");
      // The suffixes are appended behind the text already in the buffer, with the size reduced by
      // its length. A click that leaves the button checked reads "WM_COMMAND 1010 BN_CLICKED
      // checked".
      if (control != nullptr && HIWORD(wParam) == BN_CLICKED && IsDlgButtonChecked(dialog, LOWORD(wParam)))
        std::snprintf(line + std::strlen(line), sizeof line - std::strlen(line), " checked");
      // Both SELCHANGE codes have the same value, so the first letter of the name decides which
      // class is asked: a list box yields "LBN_SELCHANGE" and skips this branch.
      if (control != nullptr && HIWORD(wParam) == CBN_SELCHANGE && CommandCode(control, CBN_SELCHANGE)[0] == 'C')
        std::snprintf(line + std::strlen(line), sizeof line - std::strlen(line), " sel %ld",
                      static_cast<long>(SendMessageA(control, CB_GETCURSEL, 0, 0)));
      if (control != nullptr && HIWORD(wParam) == LBN_SELCHANGE && CommandCode(control, LBN_SELCHANGE)[0] == 'L')
        std::snprintf(line + std::strlen(line), sizeof line - std::strlen(line), " sel %ld",
                      static_cast<long>(SendMessageA(control, LB_GETCURSEL, 0, 0)));
      break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
      // Indexed directly by the scroll code, so the order is fixed: code 1 must be LINEDOWN and
      // code 8 ENDTRACK.
      static const char* const kCodes[] = {"LINEUP",     "LINEDOWN", "PAGEUP", "PAGEDOWN", "THUMBPOSITION",
                                           "THUMBTRACK", "TOP",      "BOTTOM", "ENDTRACK"};
      const HWND control = reinterpret_cast<HWND>(lParam);
      const WORD code = LOWORD(wParam);
      // Horizontal notices are taken to come from a trackbar and vertical ones from an up-down
      // control, each with its own position message. The up-down position is the low word, read as
      // signed: 0xFFFF prints as -1.
      std::snprintf(line, sizeof line, "%s %d %s %d at %ld", msg == WM_HSCROLL ? "WM_HSCROLL" : "WM_VSCROLL",
                    GetDlgCtrlID(control), code <= 8 ? kCodes[code] : "?", static_cast<SHORT>(HIWORD(wParam)),
                    msg == WM_HSCROLL
                        ? static_cast<long>(SendMessageA(control, TBM_GETPOS, 0, 0))
                        : static_cast<long>(static_cast<SHORT>(SendMessageA(control, UDM_GETPOS, 0, 0) & 0xFFFF)));
      break;
    }
    case WM_NOTIFY: {
      // Notification structures begin with this header, so its code can be read before the cast to
      // the larger structure is chosen.
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == UDN_DELTAPOS) {
        const auto* updown = reinterpret_cast<const NMUPDOWN*>(lParam);
        std::snprintf(line, sizeof line, "UDN_DELTAPOS %d pos %d delta %d", static_cast<int>(header->idFrom),
                      updown->iPos, updown->iDelta);
      } else {
        // Common control codes are negative numbers stored unsigned; the cast prints them as
        // negatives again.
        std::snprintf(line, sizeof line, "WM_NOTIFY %d code %d", static_cast<int>(header->idFrom),
                      static_cast<int>(header->code));
      }
      break;
    }
    case WM_ACTIVATE: std::snprintf(line, sizeof line, "WM_ACTIVATE %d", LOWORD(wParam)); break;
    case WM_CLOSE: return "WM_CLOSE";
    case WM_DESTROY: return "WM_DESTROY";
    default: return {};
  }
  return line;
}

}  // namespace ui_test
