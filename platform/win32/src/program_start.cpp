// What every Windows program of ours sets up before WinMain, from the automation variables:
// SAVERS_RUN_MS ends it after that many milliseconds (a saver as after a key press, another
// program as a user closing its main window would), and SAVERS_DUMP writes the controls of each top-level window as it
// closes, one JSON object a line, in the Linux build's form.

#define SAVERS_WIN32_BACKEND
#include <cstdlib>
#include <string>
#include <vector>

#include "button_kind.h"
#include "capture.h"
#include "layer/automation.h"
#include "names.h"
#include "saver_state.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace {

namespace automation = layer::automation;

std::string WindowText(HWND window) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The control's kind as the Linux build names it; null for a window that is no control.
const char* KindOf(const std::string& className, LONG style) {
  if (className == "BUTTON")
    return (style & BS_TYPEMASK) == BS_GROUPBOX ? "groupbox" : layer::ui::ButtonKind(style & BS_TYPEMASK);
  if (className == "EDIT") return "edit";
  if (className == "STATIC") return (style & SS_TYPEMASK) == SS_ICON ? "icon" : "static";
  if (className == "LISTBOX") return "listbox";
  if (className == "COMBOBOX") return "combobox";
  if (className == "MSCTLS_TRACKBAR32") return "trackbar";
  if (className == "MSCTLS_UPDOWN32") return "updown";
  if (className == "SYSTABCONTROL32") return "tab";
  return nullptr;
}

// The items of a list or combo box, and its selection.
std::vector<std::string> Items(HWND control, const std::string& className, LRESULT* selection) {
  const bool list = className == "LISTBOX";
  const UINT count = list ? LB_GETCOUNT : CB_GETCOUNT, length = list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN,
             get = list ? LB_GETTEXT : CB_GETLBTEXT;
  std::vector<std::string> items;
  const LRESULT n = SendMessageA(control, count, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    std::string text(static_cast<std::size_t>(SendMessageA(control, length, static_cast<WPARAM>(i), 0)) + 1, '\0');
    const LRESULT got = SendMessageA(control, get, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    items.push_back(std::move(text));
  }
  *selection = SendMessageA(control, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
  return items;
}

struct DumpContext {
  std::string title;
};

BOOL CALLBACK DumpChild(HWND child, LPARAM context) {
  const auto* dump = reinterpret_cast<const DumpContext*>(context);
  const std::string className = layer::win32::UpperClassName(child);
  const LONG style = GetWindowLongA(child, GWL_STYLE);
  const char* kind = KindOf(className, style);
  if (kind == nullptr) return TRUE;
  LRESULT selection = -1;
  std::vector<std::string> items;
  if (className == "LISTBOX" || className == "COMBOBOX") items = Items(child, className, &selection);
  const std::string k(kind);
  const bool checkable = k == "checkbox" || k == "radio";
  automation::Dump(automation::JsonRecord()
                       .Text("window", dump->title)
                       .Number("id", GetDlgCtrlID(child))
                       .Text("kind", kind)
                       .Text("text", WindowText(child))
                       .Flag("enabled", IsWindowEnabled(child) != FALSE)
                       .Flag("visible", (style & WS_VISIBLE) != 0)
                       .Flag("checked", checkable && SendMessageA(child, BM_GETCHECK, 0, 0) == BST_CHECKED)
                       .Texts("items", items)
                       .Number("selection", static_cast<long long>(selection))
                       .Line());
  return TRUE;
}

bool IsTopLevel(HWND window) { return window != nullptr && !(GetWindowLongA(window, GWL_STYLE) & WS_CHILD); }

// A WM_CLOSE the program posted (a saver ends so) on its way to the window.
LRESULT CALLBACK WatchPostedClose(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && message->message == WM_CLOSE && IsTopLevel(message->hwnd))
    layer::win32::CaptureOnClose(message->hwnd);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK WatchDestroy(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    const bool topLevel = IsTopLevel(message->hwnd);
    // The last frame while the window still shows it: DestroyWindow hides it first.
    if (message->message == WM_CLOSE && topLevel) layer::win32::CaptureOnClose(message->hwnd);
    if (message->message == WM_DESTROY && topLevel) {
      if (automation::Var("SAVERS_DUMP")) {
        DumpContext dump{WindowText(message->hwnd)};
        EnumChildWindows(message->hwnd, DumpChild, reinterpret_cast<LPARAM>(&dump));
      }
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

DWORD WINAPI CloseAfter(LPVOID milliseconds) {
  Sleep(static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(milliseconds)));
  layer::win32::EndAsAUserWould();
  return 0;
}

struct ProgramStart {
  ProgramStart() {
    InitCommonControls();
    if (automation::Var("SAVERS_DUMP") || automation::Var("SAVERS_CAPTURE"))
      SetWindowsHookExA(WH_CALLWNDPROC, WatchDestroy, nullptr, GetCurrentThreadId());
    if (automation::Var("SAVERS_CAPTURE"))
      SetWindowsHookExA(WH_GETMESSAGE, WatchPostedClose, nullptr, GetCurrentThreadId());
    if (auto ms = automation::Var("SAVERS_RUN_MS")) {
      const auto wait = static_cast<ULONG_PTR>(std::strtoul(ms->c_str(), nullptr, 10));
      if (HANDLE thread = CreateThread(nullptr, 0, CloseAfter, reinterpret_cast<LPVOID>(wait), 0, nullptr))
        CloseHandle(thread);
    }
  }
};

const ProgramStart start;

}  // namespace
