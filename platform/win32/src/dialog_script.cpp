// Dialogs and property sheets under SAVERS_ANSWERS on Windows: each answer acts on the open
// dialog as a user would, one a tick of a timer on it, in the words of the Linux build
// (platform/ui/src/automation_ui.h): tab:N, click:ID, check:ID[=0|1], select:ID=N|TEXT,
// slide:ID=N, type:ID=TEXT, wait:MS; and ok, cancel, apply, next, back, finish.

#define SAVERS_WIN32_BACKEND
#include "dialog_script.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "layer/automation.h"
#include "names.h"
#include "win/commctrl.h"
#include "win/prsht.h"
#include "win/user.h"

namespace {

namespace automation = layer::automation;

constexpr UINT_PTR kScriptTimer = 0x5A5E;
constexpr UINT kTickMs = 30;

std::optional<int> Number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const std::string copy(text);
  const long value = std::strtol(copy.c_str(), &end, 10);
  if (end == copy.c_str() || *end != '\0') return std::nullopt;
  return static_cast<int>(value);
}

std::string CaptionOf(HWND window) {
  char caption[256] = "";
  GetWindowTextA(window, caption, sizeof caption);
  return caption;
}

bool IsSheet(HWND dialog) { return SendMessageA(dialog, PSM_GETTABCONTROL, 0, 0) != 0; }

// Where control ids live: a sheet's current page, else the dialog itself.
HWND Page(HWND dialog) {
  if (IsSheet(dialog))
    if (HWND page = reinterpret_cast<HWND>(SendMessageA(dialog, PSM_GETCURRENTPAGEHWND, 0, 0))) return page;
  return dialog;
}

void Notify(HWND owner, HWND control, WORD code) {
  SendMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
               reinterpret_cast<LPARAM>(control));
}

// WORD:ID[=VALUE] on a control a user can reach; false when it fits none.
bool Input(HWND dialog, std::string_view word, std::string_view rest) {
  if (word == "tab") {
    const auto n = Number(rest);
    return n && IsSheet(dialog) && SendMessageA(dialog, PSM_SETCURSEL, static_cast<WPARAM>(*n), 0) != 0;
  }
  const auto equals = rest.find('=');
  const std::string value(equals == std::string_view::npos ? std::string_view() : rest.substr(equals + 1));
  const auto id = Number(rest.substr(0, equals));
  if (!id) return false;
  HWND owner = Page(dialog);
  HWND control = GetDlgItem(owner, *id);
  if (control == nullptr) control = GetDlgItem(owner = dialog, *id);
  if (control == nullptr || !IsWindowVisible(control) || !IsWindowEnabled(control)) return false;
  const std::string kind = layer::win32::UpperClassName(control);
  if (word == "click") {
    Notify(owner, control, BN_CLICKED);
  } else if (word == "check") {
    SendMessageA(control, BM_SETCHECK, value == "0" ? BST_UNCHECKED : BST_CHECKED, 0);
    Notify(owner, control, BN_CLICKED);
  } else if (word == "select") {
    const bool list = kind == "LISTBOX";
    if (!list && kind != "COMBOBOX") return false;
    LRESULT index = Number(value).value_or(-1);
    if (!Number(value))
      index = SendMessageA(control, list ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(value.c_str()));
    if (index < 0 || SendMessageA(control, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(index), 0) < 0)
      return false;
    Notify(owner, control, list ? LBN_SELCHANGE : CBN_SELCHANGE);
  } else if (word == "slide") {
    const auto position = Number(value);
    if (!position || kind != "MSCTLS_TRACKBAR32") return false;
    SendMessageA(control, TBM_SETPOS, TRUE, *position);
    const UINT scroll = (GetWindowLongA(control, GWL_STYLE) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessageA(owner, scroll, MAKEWPARAM(TB_THUMBPOSITION, static_cast<WORD>(*position)),
                 reinterpret_cast<LPARAM>(control));
    SendMessageA(owner, scroll, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(control));
  } else if (word == "type") {
    SetWindowTextA(control, value.c_str());
    Notify(owner, control, EN_KILLFOCUS);
  } else {
    return false;
  }
  return true;
}

// ok, cancel and a sheet's buttons; false for any other word.
bool Button(HWND dialog, std::string_view answer) {
  if (IsSheet(dialog)) {
    int button = -1;
    if (answer == "ok") button = PSBTN_OK;
    if (answer == "cancel") button = PSBTN_CANCEL;
    if (answer == "apply") button = PSBTN_APPLYNOW;
    if (answer == "next") button = PSBTN_NEXT;
    if (answer == "back") button = PSBTN_BACK;
    if (answer == "finish") button = PSBTN_FINISH;
    if (button < 0) return false;
    PostMessageA(dialog, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
    return true;
  }
  int id = 0;
  if (answer == "ok") {
    id = IDOK;
    if (GetDlgItem(dialog, IDOK) == nullptr) {
      const auto defId = static_cast<DWORD>(SendMessageA(dialog, DM_GETDEFID, 0, 0));
      if (HIWORD(defId) == DC_HASDEFID) id = LOWORD(defId);
    }
  } else if (answer == "cancel") {
    id = IDCANCEL;
  } else {
    return false;
  }
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  return true;
}

void CALLBACK Tick(HWND dialog, UINT, UINT_PTR, DWORD) {
  // An answer waits until the dialog is on the screen, as a user does.
  if (!IsWindowVisible(dialog)) return;
  KillTimer(dialog, kScriptTimer);
  auto answer = automation::NextAnswer();
  if (!answer) return;  // the dialog is the user's again, up to SAVERS_RUN_MS
  const std::string caption = CaptionOf(dialog);
  const auto colon = answer->find(':');
  const std::string_view word = std::string_view(*answer).substr(0, colon);
  UINT next = kTickMs;
  bool understood = false;
  if (word == "wait" && colon != std::string::npos) {
    const auto ms = Number(std::string_view(*answer).substr(colon + 1));
    understood = ms && *ms >= 0;
    if (understood) next = static_cast<UINT>(*ms);
  } else if (colon != std::string::npos) {
    understood = Input(dialog, word, std::string_view(*answer).substr(colon + 1));
  } else {
    understood = Button(dialog, *answer);
  }
  if (!understood) {
    std::fprintf(stderr, "savers: answer \"%s\" does not fit the dialog \"%s\"; it stays open\n", answer->c_str(),
                 caption.c_str());
    automation::LogUi(automation::JsonRecord("dialog").Text("caption", caption).Text("unmatched", *answer));
    return;
  }
  automation::LogUi(automation::JsonRecord("input").Text("caption", caption).Text("answer", *answer));
  if (IsWindow(dialog)) SetTimer(dialog, kScriptTimer, next, Tick);
}

}  // namespace

namespace layer::win32 {

void StartDialogScript(HWND dialog) {
  if (automation::Scripted()) SetTimer(dialog, kScriptTimer, kTickMs, Tick);
}

}  // namespace layer::win32
