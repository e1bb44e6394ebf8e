#pragma once
// The Windows declarations behind "win/registry.h". Inside layer::RunRegistryTransaction the
// keys a program opens, makes or deletes under a root key belong to the transaction, so that
// the values written there land all or none.

#include <windows.h>

LONG SaversRegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options, REGSAM access,
                           const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition);
LONG SaversRegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG SaversRegDeleteKeyA(HKEY key, LPCSTR subKey);
LONG SaversRegDeleteTreeA(HKEY key, LPCSTR subKey);

#ifndef SAVERS_WIN32_BACKEND
#define RegCreateKeyExA SaversRegCreateKeyExA
#define RegOpenKeyExA SaversRegOpenKeyExA
#define RegDeleteKeyA SaversRegDeleteKeyA
#define RegDeleteTreeA SaversRegDeleteTreeA
#endif
