#pragma once

#include "host/window.h"

namespace layer::host::detail {

// Builds the menu bar of a top-level window from its menu (again after a change).
void AttachMenuBar(const WindowPtr& window);

}  // namespace layer::host::detail
