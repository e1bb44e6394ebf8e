#pragma once
// Setup mode: the three-page installation wizard the saver shows when it runs under a name
// containing "SETUP.EXE", and the steps of the installation.

#include "win/user.h"

// The installation folder: empty at start, then "OrumaDir" or "C:\Oruma", then the user's.
extern char InstallDirectory[MAX_PATH];

// True when the running executable's path contains "SETUP.EXE" (in any letter case).
bool RunningAsSetup();
// Runs the wizard modally; the property sheet's result.
INT_PTR RunSetupWizard(HWND owner);
// The wizard's page templates and the folder dialog's, registered once before the wizard.
void RegisterSetupDialogs();

// The wizard's page procedure; lParam of WM_INITDIALOG is the page, whose lParam is its index.
INT_PTR CALLBACK SetupPageProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

bool IsExistingDirectory(const char* path);
// Copies the file `fileName` of the setup folder into `targetFolder` (replacing) when that is an
// existing folder; the copy's result, or 0.
BOOL CopyBesideFile(const char* fileName, const char* targetFolder);
// The installation proper; nonzero when the saver was copied into the system folder.
BOOL CopyInstallFiles(const char* directory);
void InstallQuickLauncher();
void CopyDesktopUtility();
void CreateDesktopSettingsFolder();
// Copies the analyser into the installation folder and runs the copy's own install there (the
// distribution's, when it cannot be copied).
void StartAnalyserInstall(const char* directory);
void MakeDefaultSaver();
// Lets the user choose a folder; 1 with the folder (ending in "\") in `path` (MAX_PATH bytes).
int BrowseForFolder(HWND page, char* path);

// The distribution's file names.
inline constexpr const char QuickLauncherFile[] = "Skedo.EXE";
inline constexpr const char UninstallerFile[] = "UnInstall.EXE";
inline constexpr const char SecondSaverFile[] = "Quor30.scr";
inline constexpr const char SetupProgramFile[] = "SETUP.EXE";
inline constexpr const char AnalyserSetupFile[] = "Aurvox.EXE";
inline constexpr const char* const TextFiles[4] = {"README.TXT", "FAQ.TXT", "FILE_ID.DIZ", "LICENSE.TXT"};
