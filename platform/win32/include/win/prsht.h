#pragma once
// The Windows declarations behind "win/prsht.h".

// windows.h first, as the others need it.
// clang-format off
#include <windows.h>
#include <prsht.h>
// clang-format on
