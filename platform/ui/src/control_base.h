#pragma once
// What every control of this library shares: its window, the notices it sends its parent, and
// the text messages.

#include <optional>
#include <string>
#include <string_view>

#include "host/controls.h"
#include "host/window.h"
#include "win/commctrl.h"

class QWidget;

namespace layer::ui {

using host::detail::Control;
using host::detail::Window;

class UiControl : public Control {
 public:
  explicit UiControl(const Window& window) : hwnd_(window.handle) {}
  HWND Hwnd() const { return hwnd_; }

 protected:
  // WM_COMMAND (id, code) to the parent, with the control in lParam.
  void Command(WORD code) const;
  // WM_NOTIFY to the parent; `header` starts a larger notice record. Returns the parent's answer.
  LRESULT Notify(NMHDR* header, UINT code) const;
  // WM_HSCROLL or WM_VSCROLL to the parent.
  void Scroll(UINT message, WORD code, int position) const;

 private:
  HWND hwnd_;
};

// WM_GETTEXT: copies at most size - 1 bytes and a zero; returns the bytes copied.
LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer);
// The text of a message's LPCSTR argument, "" for null.
std::string ArgText(LPARAM text);
// The text without its mnemonic marks ("&Open" shows as "Open", "&&" as "&").
std::string WithoutMnemonics(std::string_view text);

// Comparison of item texts as list and combo boxes sort and search them: without regard to case.
int CompareNoCase(std::string_view a, std::string_view b);

// A whole signed decimal number ("40", "-3"), or nullopt: how scripted input gives positions.
std::optional<int> ScriptNumber(std::string_view text);

// Makes a control's widget follow the WS_VISIBLE and WS_DISABLED styles it was created with.
void ApplyInitialState(const Window& window, QWidget* widget);

}  // namespace layer::ui
