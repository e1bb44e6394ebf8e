#include "automation_ui.h"

#include <QTimer>
#include <cstdio>
#include <string_view>

#include "control_base.h"
#include "host/controls.h"
#include "host/window.h"
#include "layer/automation.h"
#include "sheet_impl.h"

namespace layer::ui {
namespace {

using automation::JsonString;

std::string CaptionOf(HWND hwnd) {
  char caption[256] = "";
  GetWindowTextA(hwnd, caption, sizeof caption);
  return caption;
}

// Sends the dialog the WM_COMMAND that a click would cause. A missing control does not stop it:
// the command then carries a null lParam, so a dialog without a Cancel button can still be
// cancelled. A disabled button blocks it.
void Press(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button != nullptr && !IsWindowEnabled(button)) return;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// The control `id` a user sees in the dialog: on a sheet, in its current page first, then among
// the sheet's own buttons.
HWND ControlById(HWND dialog, int id) {
  // A negative current means no page is selected; cast to size_t it would index far past the
  // pages.
  if (const Sheet* sheet = SheetOf(dialog); sheet != nullptr && sheet->current >= 0) {
    if (HWND page = sheet->pages[static_cast<size_t>(sheet->current)]->hwnd)
      if (HWND control = GetDlgItem(page, id)) return control;
  }
  return GetDlgItem(dialog, id);
}

// Scripted input: "tab:N" on a sheet, or WORD:ID[=VALUE] acting on a control. False when the
// answer is no input word or fits no control.
bool InputAnswer(HWND dialog, std::string_view answer) {
  const auto colon = answer.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view word = answer.substr(0, colon);
  std::string_view rest = answer.substr(colon + 1);
  if (word == "tab") {
    const Sheet* sheet = SheetOf(dialog);
    // A tab choice is a "select" on the tab control, with the text after the colon as its value.
    auto tab = sheet != nullptr && sheet->tab != nullptr ? host::detail::Find(sheet->tab) : nullptr;
    return tab && tab->control && tab->control->Act("select", rest);
  }
  if (word != "click" && word != "check" && word != "select" && word != "slide" && word != "type" && word != "spin")
    return false;
  // Only the first equals sign splits, so "type:1001=a=b" gives id 1001 and value "a=b". Without
  // one, the value is empty and the whole rest is the id.
  const auto equals = rest.find('=');
  const std::string_view value = equals == std::string_view::npos ? std::string_view() : rest.substr(equals + 1);
  const auto id = ScriptNumber(rest.substr(0, equals));
  if (!id) return false;
  HWND hwnd = ControlById(dialog, *id);
  auto control = hwnd != nullptr ? host::detail::Find(hwnd) : nullptr;
  return control && control->control && control->control->Act(word, value);
}

}  // namespace

std::string TemplateJson(const std::string& name) {
  // An empty name would pass the digit test and leave a log field without a value, so it is sent
  // to JsonString.
  if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) return name;
  return JsonString(name);
}

void TakeDialogAnswer(HWND dialog) {
  DialogState* state = StateOf(dialog);
  if (state == nullptr || state->ended) return;
  auto answer = automation::NextAnswer();
  if (!answer) return;
  const std::string caption = CaptionOf(dialog);
  if (answer->rfind("wait:", 0) == 0) {
    // The user pauses: the dialog idles (paints, runs its timers) before the next answer.
    const auto ms = ScriptNumber(std::string_view(*answer).substr(5));
    if (ms && *ms >= 0) {
      automation::LogUi(automation::JsonRecord("input").Text("caption", caption).Text("answer", *answer));
      QTimer::singleShot(*ms, [dialog] {
        if (IsWindow(dialog)) PostMessageA(dialog, kTakeAnswer, 0, 0);
      });
      return;
    }
  }
  if (InputAnswer(dialog, *answer)) {
    automation::LogUi(automation::JsonRecord("input").Text("caption", caption).Text("answer", *answer));
    // The input may have ended the dialog (a click on OK); otherwise the next answer follows.
    state = StateOf(dialog);
    if (state != nullptr && !state->ended && IsWindow(dialog)) PostMessageA(dialog, kTakeAnswer, 0, 0);
    return;
  }
  bool understood = false;
  if (IsSheet(dialog)) {
    // A sheet takes several button words (next, next, finish): each is input of its own.
    understood = SheetAnswer(dialog, *answer);
    if (understood) automation::LogUi(automation::JsonRecord("input").Text("caption", caption).Text("answer", *answer));
  } else if (*answer == "ok") {
    understood = true;
    int id = IDOK;
    if (GetDlgItem(dialog, IDOK) == nullptr) {
      const auto defId = static_cast<DWORD>(SendMessageA(dialog, DM_GETDEFID, 0, 0));
      if (HIWORD(defId) == DC_HASDEFID) id = LOWORD(defId);
    }
    Press(dialog, id);
  } else if (*answer == "cancel") {
    understood = true;
    Press(dialog, IDCANCEL);
  }
  if (!understood) {
    std::fprintf(stderr, "savers: answer \"%s\" does not fit the dialog \"%s\"; it stays open\n", answer->c_str(),
                 caption.c_str());
    automation::LogUi(automation::JsonRecord("dialog")
                          .Text("caption", caption)
                          .Json("template", TemplateJson(state->templateName))
                          .Text("unmatched", *answer));
    return;
  }
  state = StateOf(dialog);
  if (state == nullptr) return;
  state->answer = *answer;
  // Still open (the dialog refused): the next answer may close it.
  if (!state->ended && IsWindow(dialog)) PostMessageA(dialog, kTakeAnswer, 0, 0);
}

void LogDialog(HWND dialog, const DialogState& state, INT_PTR result) {
  std::string answer = state.answer;
  if (answer.empty()) answer = result == IDOK ? "ok" : result == IDCANCEL ? "cancel" : std::to_string(result);
  automation::LogUi(automation::JsonRecord("dialog")
                        .Text("caption", CaptionOf(dialog))
                        .Json("template", TemplateJson(state.templateName))
                        .Text("answer", answer)
                        .Number("result", result));
}

}  // namespace layer::ui
