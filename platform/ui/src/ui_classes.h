#pragma once
// The control classes of this library and their registration with the host's class table.

#include <memory>
#include <vector>

#include "host/controls.h"

class QWidget;

namespace layer::ui {

// Registers "BUTTON", "STATIC", "EDIT" (the host's edit with its notices), "LISTBOX",
// "COMBOBOX", the trackbar, up-down and tab classes and the dialog class "#32770". Cheap after
// the first call.
void EnsureClasses();

using host::detail::Control;
using host::detail::Window;

std::unique_ptr<Control> MakeButton(Window& window, QWidget* parent);
std::unique_ptr<Control> MakeStatic(Window& window, QWidget* parent);
std::unique_ptr<Control> MakeNotifyingEdit(Window& window, QWidget* parent);
std::unique_ptr<Control> MakeListBox(Window& window, QWidget* parent);
std::unique_ptr<Control> MakeComboBox(Window& window, QWidget* parent);
std::unique_ptr<Control> MakeTrackbar(Window& window, QWidget* parent);
std::unique_ptr<Control> MakeUpDown(Window& window, QWidget* parent);
std::unique_ptr<Control> MakeTabControl(Window& window, QWidget* parent);

// The tab control's own message: the icon (lParam, an HICON) of tab wParam.
inline constexpr UINT kTabSetIcon = 0x1300 + 0x70;

// The window procedure of dialog windows (class "#32770"): the dialog procedure first, then the
// dialog manager's defaults.
LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The radio group of a button: its siblings from the WS_GROUP control at or before it up to the
// next WS_GROUP control, in creation order.
std::vector<HWND> RadioGroupOf(HWND button);

}  // namespace layer::ui
