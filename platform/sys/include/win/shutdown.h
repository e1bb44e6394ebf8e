#pragma once
// Ending the session: log off, shut down, restart.
//
// In tests and automation runs nothing happens: the request is logged to SAVERS_UI_LOG as
// {"kind":"restart","flags":N} and reported as started. Otherwise the desktop's session
// manager is asked over D-Bus (dbus-send), which shows its own confirmation; without one the
// call fails with ERROR_NOT_SUPPORTED. The machine is never restarted behind the user's back.

#include "win/types.h"

inline constexpr UINT EWX_LOGOFF = 0x00000000;
inline constexpr UINT EWX_SHUTDOWN = 0x00000001;
inline constexpr UINT EWX_REBOOT = 0x00000002;
inline constexpr UINT EWX_FORCE = 0x00000004;
inline constexpr UINT EWX_POWEROFF = 0x00000008;

BOOL ExitWindowsEx(UINT uFlags, DWORD dwReserved);
