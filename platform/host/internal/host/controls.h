#pragma once
// Control windows: a toolkit widget with the messages of a Windows control.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win/user.h"

class QWidget;

namespace layer::host::detail {

struct Window;

class Control {
 public:
  virtual ~Control() = default;
  virtual QWidget* Widget() = 0;
  // Handles a message of the control; false passes it on to DefWindowProcA.
  virtual bool Handle(Window& window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;

  // What SAVERS_DUMP writes of the control.
  virtual const char* Kind() const = 0;
  virtual std::string Text() const = 0;
  virtual bool Checked() const { return false; }
  virtual std::vector<std::string> Items() const { return {}; }
  virtual int Selection() const { return -1; }

  // Scripted input (SAVERS_ANSWERS): acts on the control as a user would, so that the parent
  // receives the notices of that action. `word` is "click", "check", "select", "slide", "type"
  // or "spin"; false when this control takes no such input or the value does not fit it.
  virtual bool Act(std::string_view word, std::string_view value) {
    (void)word;
    (void)value;
    return false;
  }
};

// The window procedure of every control class: the control's messages, then DefWindowProcA.
LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

std::unique_ptr<Control> MakeEdit(Window& window, QWidget* parent);

}  // namespace layer::host::detail
