// Message boxes under automation: no box is shown, the next scripted answer is taken, and with
// none left the box gets its default button.

#include "message_box_script.h"

#include <cstdio>

namespace layer::host::detail {
namespace {

// The word is what a scripted answer must equal and what the log record gets; the id is what the
// program that asked for the box receives.
const Button kOk{IDOK, "ok"};
const Button kCancel{IDCANCEL, "cancel"};
const Button kYes{IDYES, "yes"};
const Button kNo{IDNO, "no"};
const Button kAbort{IDABORT, "abort"};
const Button kRetry{IDRETRY, "retry"};
const Button kIgnore{IDIGNORE, "ignore"};

}  // namespace

// Bits outside MB_TYPEMASK (icon, default button, modality) play no part here. MB_OK and any type
// without a case get the single OK button, so the list is never empty and DefaultButton can fall
// back to index 0.
Kind KindOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {"okcancel", {kOk, kCancel}};
    case MB_ABORTRETRYIGNORE: return {"abortretryignore", {kAbort, kRetry, kIgnore}};
    case MB_YESNOCANCEL: return {"yesnocancel", {kYes, kNo, kCancel}};
    case MB_YESNO: return {"yesno", {kYes, kNo}};
    case MB_RETRYCANCEL: return {"retrycancel", {kRetry, kCancel}};
    default: return {"ok", {kOk}};
  }
}

const char* IconName(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return "error";
    case MB_ICONQUESTION: return "question";
    case MB_ICONEXCLAMATION: return "warning";
    case MB_ICONASTERISK: return "information";
    default: return "none";
  }
}

const Button& DefaultButton(const Kind& kind, UINT type) {
  // The MB_DEFBUTTONn bits hold n - 1 in the third hex digit: MB_DEFBUTTON2 is 0x100 and gives
  // index 1, No in a yesno box. MB_DEFBUTTON3 gives 2 there, past the last button, so Yes is
  // taken. The result refers into `kind`, which must outlive it.
  const size_t index = (type & MB_DEFMASK) >> 8;
  return kind.buttons[index < kind.buttons.size() ? index : 0];
}

int Scripted(const Kind& kind, UINT type, automation::JsonRecord* log) {
  const Button& fallback = DefaultButton(kind, type);
  auto answer = automation::NextAnswer();
  if (!answer) {
    log->Text("answer", fallback.word).Flag("default", true);
    return fallback.id;
  }
  for (const auto& button : kind.buttons) {
    if (*answer == button.word) {
      log->Text("answer", button.word);
      return button.id;
    }
  }
  // An answer that names no button of this box: the default, and the log shows both.
  std::fprintf(stderr, "savers: answer \"%s\" does not fit a message box with %s; taking \"%s\"\n", answer->c_str(),
               kind.name, fallback.word);
  log->Text("answer", fallback.word).Flag("default", true).Text("unmatched", *answer);
  return fallback.id;
}

int LoggedMessageBox(HWND owner, LPCSTR lpText, LPCSTR lpCaption, UINT type, ShowBox show) {
  const Kind kind = KindOf(type);
  const char* text = lpText != nullptr ? lpText : "";
  const char* caption = lpCaption != nullptr ? lpCaption : "Error";
  automation::JsonRecord record("messagebox");
  record.Text("caption", caption).Text("text", text).Text("buttons", kind.name).Text("icon", IconName(type));
  const bool automated = automation::Scripted();
  const int result = automated ? Scripted(kind, type, &record) : show(owner, kind, text, caption, type);
  // Scripted has already noted its answer. A shown box returns only an id, turned back into its
  // word here; an id that no button has adds no answer.
  if (!automated) {
    for (const auto& button : kind.buttons)
      if (button.id == result) record.Text("answer", button.word);
  }
  automation::LogUi(record);
  return result;
}

}  // namespace layer::host::detail
