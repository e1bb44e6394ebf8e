/*
 * Sends a control's notices to its parent and holds the text, number and style helpers that
 * controls share. Command, Notify and Scroll look the window up by handle on each call and drop
 * the notice when it is gone or has no parent. They use SendMessageA, so the parent's handler has
 * run to its end before the control goes on.
 */
#include "control_base.h"

#include <QWidget>
#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/strings.h"
#include "host/window.h"

namespace layer::ui {

void UiControl::Command(WORD code) const {
  auto window = host::detail::Find(hwnd_);
  if (!window || window->parent == nullptr) return;
  SendMessageA(window->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(window->id), code),
               reinterpret_cast<LPARAM>(hwnd_));
}

LRESULT UiControl::Notify(NMHDR* header, UINT code) const {
  auto window = host::detail::Find(hwnd_);
  if (!window || window->parent == nullptr) return 0;
  header->hwndFrom = hwnd_;
  header->idFrom = window->id;
  header->code = code;
  return SendMessageA(window->parent, WM_NOTIFY, window->id, reinterpret_cast<LPARAM>(header));
}

void UiControl::Scroll(UINT message, WORD code, int position) const {
  auto window = host::detail::Find(hwnd_);
  if (!window || window->parent == nullptr) return;
  SendMessageA(window->parent, message, MAKEWPARAM(code, static_cast<WORD>(position)), reinterpret_cast<LPARAM>(hwnd_));
}

LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer) {
  return static_cast<LRESULT>(layer::CopyTruncated(text, reinterpret_cast<LPSTR>(buffer), size));
}

std::string ArgText(LPARAM text) { return text != 0 ? std::string(reinterpret_cast<LPCSTR>(text)) : std::string(); }

// A single & is dropped and the letter after it kept; for && the extra step of i stops the second
// & from counting as a new mark. "A&&B &C" gives "A&B C", and a lone & at the end vanishes.
std::string WithoutMnemonics(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      out += '&';
      ++i;
    }
  }
  return out;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    // Folds ASCII letters only; as the bytes are unsigned, those from 0x80 up sort after ASCII.
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::optional<int> ScriptNumber(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  // The parse must reach the end of the text, so "12a" gives nullopt, as do "+5" and a number too
  // large for int.
  if (text.empty() || error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

void ApplyInitialState(const Window& window, QWidget* widget) {
  if (window.style & WS_DISABLED) widget->setEnabled(false);
  if (!(window.style & WS_VISIBLE)) widget->hide();
}

}  // namespace layer::ui
