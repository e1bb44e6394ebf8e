#pragma once

#include <QIcon>

#include "win/user.h"

namespace layer::host::detail {

// The icon behind a handle from LoadIconA, or a null icon.
QIcon IconOf(HICON icon);

// Where GetCursorPos last found the cursor. Asking the display server costs a round trip, so
// messages that are not input (timers, paints, posted messages) take this one for their `pt`.
POINT LastCursorPos();

}  // namespace layer::host::detail
