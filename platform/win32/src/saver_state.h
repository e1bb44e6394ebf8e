#pragma once
// The saver window of this process, shared by the screen saver library and the automation.

#include "win/user.h"

namespace layer::win32 {

// The top-level saver window, once the library made it; null otherwise.
HWND SaverWindow();
// Ends the saver as a key press does, or closes the program's top-level windows.
void EndAsAUserWould();

}  // namespace layer::win32
