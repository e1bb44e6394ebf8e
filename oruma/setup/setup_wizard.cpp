// The setup wizard: page 0 asks for the installation folder, page 1 for the options and
// installs on its Next, page 2 offers the configuration and the display settings.

#include <cctype>
#include <cstdio>
#include <cstring>

#include "runtime/settings_store.h"
#include "setup/setup.h"
#include "win/commdlg.h"
#include "win/dialog.h"
#include "win/files.h"
#include "win/process.h"
#include "win/prsht.h"
#include "win/system.h"
#include "win/user.h"

// Drives a three-page modal property sheet whose pages share one dialog procedure and this one
// buffer for the chosen folder. RunSetupWizard gives each page its index, SetupPageProc keeps it
// in the dialog's DWL_USER slot, and OnNotify uses it to decide what activating a page or pressing
// Next does. The buffer is filled when the first page is initialised, replaced by Browse or by
// page 0's Next, and read by the installation on page 1 and the test drive on page 2, so page 0
// must accept a folder before the later pages act.
char InstallDirectory[MAX_PATH];

namespace {

// Page 0
constexpr int IDC_DIRECTORY = 1100;
constexpr int IDC_BROWSE = 1101;
// Page 1: the options, in the order they are performed
constexpr int IDC_DEFAULTSAVER = 1057;
constexpr int IDC_QUICKLAUNCHER = 1058;
constexpr int IDC_DESKTOPUTILITY = 1059;
constexpr int IDC_DESKTOPSETTINGS = 1060;
constexpr int IDC_ANALYSER = 1062;
// Page 2
constexpr int IDC_TESTDRIVE = 1087;
constexpr int IDC_CONFIGURE = 1037;

constexpr int SetupIcon = 100;
constexpr int FolderDialogTemplate = 111;

// A dialog procedure's own return value only says that the message was handled. The answer to a
// notification travels in DWL_MSGRESULT, where the property sheet looks for it.
void SetResult(HWND hDlg, LONG_PTR result) { SetWindowLongA(hDlg, DWL_MSGRESULT, result); }

bool AnalyserBeside() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  char* slash = std::strrchr(path, '\\');
  // sizeof counts the terminator: "Aurvox.EXE" takes 11 bytes, so the folder part with its
  // backslash may have at most 249 characters of the 260.
  if (slash == nullptr || static_cast<std::size_t>(slash + 1 - path) + sizeof AnalyserSetupFile > MAX_PATH)
    return false;
  std::strcpy(slash + 1, AnalyserSetupFile);
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Runs each time page 1 becomes active, so earlier ticks are replaced by these presets.
void PresetOptions(HWND hDlg) {
  CheckDlgButton(hDlg, IDC_DEFAULTSAVER, BST_CHECKED);
  CheckDlgButton(hDlg, IDC_QUICKLAUNCHER, BST_CHECKED);
  CheckDlgButton(hDlg, IDC_DESKTOPUTILITY, BST_UNCHECKED);
  CheckDlgButton(hDlg, IDC_DESKTOPSETTINGS, BST_UNCHECKED);
  const bool analyser = AnalyserBeside();
  // The box must be unticked as well as hidden, since Install asks for its state whether or not it
  // can be seen.
  CheckDlgButton(hDlg, IDC_ANALYSER, analyser ? BST_CHECKED : BST_UNCHECKED);
  ShowWindow(GetDlgItem(hDlg, IDC_ANALYSER), analyser ? SW_SHOW : SW_HIDE);
}

// Next on page 0: the folder must exist once we have tried to make it.
bool AcceptDirectory(HWND hDlg) {
  GetDlgItemTextA(hDlg, IDC_DIRECTORY, InstallDirectory, MAX_PATH);
  // The result is ignored because the call also fails for a folder that already exists; the check
  // below decides for both cases.
  CreateDirectoryA(InstallDirectory, nullptr);
  if (IsExistingDirectory(InstallDirectory)) return true;
  MessageBoxA(hDlg, InstallDirectory, "Invalid directory name!", MB_OK | MB_ICONSTOP);
  return false;
}

// Next on page 1: the installation.
bool Install(HWND hDlg) {
  HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  if (IsDlgButtonChecked(hDlg, IDC_QUICKLAUNCHER)) InstallQuickLauncher();
  if (IsDlgButtonChecked(hDlg, IDC_DESKTOPUTILITY)) CopyDesktopUtility();
  if (IsDlgButtonChecked(hDlg, IDC_DESKTOPSETTINGS)) CreateDesktopSettingsFolder();
  if (IsDlgButtonChecked(hDlg, IDC_ANALYSER)) StartAnalyserInstall(InstallDirectory);
  if (IsDlgButtonChecked(hDlg, IDC_DEFAULTSAVER)) MakeDefaultSaver();
  if (!CopyInstallFiles(InstallDirectory)) {
    MessageBoxA(hDlg, "Unable to install. Please check to make sure that you have enough disk space (about 1MB).",
                "Install Problem...", MB_OK | MB_ICONSTOP);
    SetCursor(previous);
    return false;
  }
  SetCursor(previous);
  return true;
}

// Proposes a subfolder of the chosen folder: "C:\Games\" becomes "C:\Games\Oruma". A cancelled
// dialog or a proposal that would not fit leaves the directory and its edit box unchanged.
void Browse(HWND hDlg) {
  char folder[MAX_PATH];
  if (!BrowseForFolder(hDlg, folder)) return;
  char proposal[MAX_PATH];
  const int n = std::snprintf(proposal, sizeof proposal, "%sOruma", folder);
  if (n < 0 || n >= MAX_PATH) return;
  std::memcpy(InstallDirectory, proposal, sizeof proposal);
  SetDlgItemTextA(hDlg, IDC_DIRECTORY, InstallDirectory);
}

void TestDrive() {
  // Repeats the file copy first and starts nothing unless the saver is in place in the system
  // folder.
  if (!CopyInstallFiles(InstallDirectory)) return;
  char system[MAX_PATH];
  char command[MAX_PATH + 16];
  const UINT n = GetSystemDirectoryA(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  // Cannot be cut: a system path of at most 259 characters, 15 more for the quotes, file name and
  // switch, and the terminator make 275 of 276 bytes.
  std::snprintf(command, sizeof command, "\"%s\\ORUMA.SCR\" /C", system);
  WinExec(command, SW_SHOWNORMAL);
}

LRESULT OnNotify(HWND hDlg, int page, const NMHDR* header) {
  HWND sheet = GetParent(hDlg);
  switch (header->code) {
    case PSN_SETACTIVE:
      if (page == 1) PresetOptions(hDlg);
      // No way back: the first pages go forward only, the last one finishes.
      PropSheet_SetWizButtons(sheet, page == 2 ? PSWIZB_FINISH : PSWIZB_NEXT);
      return 0;
    case PSN_WIZNEXT:
      // For PSN_WIZNEXT, 0 lets the sheet advance and -1 keeps the current page.
      if (page == 0) return AcceptDirectory(hDlg) ? 0 : -1;
      if (page == 1) return Install(hDlg) ? 0 : -1;
      return 0;
    default: return 0;
  }
}

}  // namespace

bool RunningAsSetup() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  // The cast to unsigned char matters: toupper is undefined for the negative values that
  // characters above 127 can have as plain char.
  for (char* p = path; *p != '\0'; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return std::strstr(path, "SETUP.EXE") != nullptr;
}

INT_PTR CALLBACK SetupPageProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  const int page = static_cast<int>(GetWindowLongA(hDlg, DWL_USER));
  switch (message) {
    case WM_INITDIALOG: {
      const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
      SetWindowLongA(hDlg, DWL_USER, sheetPage->lParam);
      if (InstallDirectory[0] == '\0') {
        ReadSaverValue("OrumaDir", InstallDirectory, MAX_PATH);
        InstallDirectory[MAX_PATH - 1] = '\0';
      }
      if (InstallDirectory[0] == '\0') std::strcpy(InstallDirectory, "C:\\Oruma");
      if (HWND box = GetDlgItem(hDlg, IDC_DIRECTORY)) SetWindowTextA(box, InstallDirectory);
      return TRUE;
    }
    case WM_NOTIFY: SetResult(hDlg, OnNotify(hDlg, page, reinterpret_cast<const NMHDR*>(lParam))); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_BROWSE: Browse(hDlg); return TRUE;
        case IDC_TESTDRIVE: TestDrive(); return TRUE;
        case IDC_CONFIGURE: WinExec("control desktop", SW_SHOWNORMAL); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

int BrowseForFolder(HWND page, char* path) {
  // The dialog picks files, so a preset name lets the user confirm a folder without selecting one.
  // The file need not exist, as only OFN_PATHMUSTEXIST is set.
  char chosen[MAX_PATH] = "vantor.txt";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = page;
  ofn.lpstrFilter = "All Files\0*.*\0";
  ofn.lpstrFile = chosen;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrTitle = "Select Destination Directory";
  ofn.Flags = OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  ofn.lpTemplateName = MAKEINTRESOURCEA(FolderDialogTemplate);
  if (!GetOpenFileNameA(&ofn)) return 0;
  // The folder is what stands before the last "\" (the preset name follows it).
  char* slash = std::strrchr(chosen, '\\');
  // Refuses a result without a folder or with its only backslash in front. Otherwise
  // "C:\Games\vantor.txt" is cut to "C:\Games\".
  if (slash == nullptr || slash == chosen) return 0;
  slash[1] = '\0';
  std::memcpy(path, chosen, MAX_PATH);
  return 1;
}

INT_PTR RunSetupWizard(HWND owner) {
  RegisterSetupDialogs();
  static const struct {
    const char* templateName;
    const char* title;
  } pageTable[3] = {{"DLGDIRECTORY", "Installation"}, {"DLGINSTALL", "Installation"}, {"DLGCONFIGURE", "Configure"}};
  PROPSHEETPAGEA pages[3] = {};
  for (int i = 0; i < 3; ++i) {
    pages[i].dwSize = sizeof pages[i];
    pages[i].dwFlags = PSP_USETITLE | PSP_USEICONID;
    pages[i].pszTemplate = pageTable[i].templateName;
    pages[i].pszIcon = MAKEINTRESOURCEA(SetupIcon);
    pages[i].pszTitle = pageTable[i].title;
    pages[i].pfnDlgProc = SetupPageProc;
    // The index must match the row in pageTable, because SetupPageProc and OnNotify tell the pages
    // apart by it alone.
    pages[i].lParam = i;
  }
  char caption[64];
  std::snprintf(caption, sizeof caption, "Setup for Oruma v%d.%d.%d", 3, 0, 0);
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_WIZARD | PSH_NOAPPLYNOW | PSH_PROPSHEETPAGE | PSH_USEICONID;
  header.hwndParent = owner;
  header.pszIcon = MAKEINTRESOURCEA(SetupIcon);
  header.pszCaption = caption;
  header.nPages = 3;
  header.nStartPage = 0;
  // The pages and the caption are locals, which is enough because the modal call returns only
  // after the wizard has closed.
  header.ppsp = pages;
  return PropertySheetA(&header);
}
