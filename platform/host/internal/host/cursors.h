#pragma once

#include <QIcon>

#include "win/user.h"

namespace layer::host::detail {

// The icon behind a handle from LoadIconA, or a null icon.
QIcon IconOf(HICON icon);

}  // namespace layer::host::detail
