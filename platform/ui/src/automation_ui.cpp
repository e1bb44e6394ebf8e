#include "automation_ui.h"

#include <cstdio>

#include "layer/automation.h"

namespace layer::ui {
namespace {

using automation::JsonString;

std::string CaptionOf(HWND hwnd) {
  char caption[256] = "";
  GetWindowTextA(hwnd, caption, sizeof caption);
  return caption;
}

void Press(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button != nullptr && !IsWindowEnabled(button)) return;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace

std::string TemplateJson(const std::string& name) {
  if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) return name;
  return JsonString(name);
}

void TakeDialogAnswer(HWND dialog) {
  DialogState* state = StateOf(dialog);
  if (state == nullptr || state->ended) return;
  auto answer = automation::NextAnswer();
  if (!answer) return;
  bool understood = false;
  if (IsSheet(dialog)) {
    understood = SheetAnswer(dialog, *answer);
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
                 CaptionOf(dialog).c_str());
    automation::LogUi("{\"kind\":\"dialog\",\"caption\":" + JsonString(CaptionOf(dialog)) + ",\"template\":" +
                      TemplateJson(state->templateName) + ",\"unmatched\":" + JsonString(*answer) + "}");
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
  automation::LogUi("{\"kind\":\"dialog\",\"caption\":" + JsonString(CaptionOf(dialog)) +
                    ",\"template\":" + TemplateJson(state.templateName) + ",\"answer\":" + JsonString(answer) +
                    ",\"result\":" + std::to_string(result) + "}");
}

}  // namespace layer::ui
