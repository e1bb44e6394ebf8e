#pragma once
// AVDVIEW's window program: the main window and its commands.

#include "win/user.h"

extern HINSTANCE hInst;

// Lists the catalogue file at path into the text control; 1 when every record was read.
int ShowCatalogue(HWND hwndText, LPCSTR path);

// The about box (dialog 403) and the "&Open AVD File" command (dialogs.cpp and
// resources/about_dialog.cpp).
void RegisterAvdViewDialogs();
void ShowAboutBox(HWND hwndOwner);
void OpenAvdFile(HWND hwndOwner, HWND hwndText);
