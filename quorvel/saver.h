#pragma once
// The saver shell: the window procedure's state, the simulation thread's start and stop, the
// click action, the pop-up menu and the dialogs.

#include <cstdint>

#include "environment.h"
#include "win/scrnsave.h"

extern Environment* TheEnvironment;
extern HCURSOR CurrentCursor;
extern int FeedMode;
extern int CursorCountdown;
extern int MenuOpen;
extern int IsNT;
extern int TimerTicks;
extern int DialogOpen;  // one of the saver's dialogs is open over the window

void StartSimulation(HWND window, HDC dc, int startMode);
void StopSimulation(Environment* env);
void ClickBiot(Environment* env, int x, int y, int kind);
void ShowMenu(HWND window, Environment* env, POINT clientPoint);
void MenuCommand(HWND window, UINT command);

INT_PTR CALLBACK SettingsDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK StartNewDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam);
// The seed the Start New dialog chose, applied once the old simulation has stopped.
extern std::uint32_t PendingSeed;
