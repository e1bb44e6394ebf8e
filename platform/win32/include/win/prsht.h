#pragma once
// The Windows declarations behind "win/prsht.h".

#include <windows.h>
#include <prsht.h>
