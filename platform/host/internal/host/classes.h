#pragma once
// Window classes: the program's own (RegisterClassA) and the system's controls.

#include <memory>
#include <string>
#include <string_view>

#include "win/user.h"

class QWidget;

namespace layer::host::detail {

class Control;
struct Window;

// Makes the toolkit widget and behaviour of a control window (an "EDIT" box, ...).
using ControlFactory = std::unique_ptr<Control> (*)(Window& window, QWidget* parent);

struct WindowClass {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int classExtra = 0;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;  // "#n" for a numbered menu
  ControlFactory control = nullptr;
};

// The class of that name (without regard to case), or null.
std::shared_ptr<const WindowClass> FindClass(std::string_view name);
// Adds a system class (controls, the screen saver class); replaces one of the same name.
void AddSystemClass(WindowClass cls);

}  // namespace layer::host::detail
