// The setup wizard's page templates and the reduced folder dialog of its "Browse" button.

#include "layer/dialog_templates.h"
#include "setup/setup.h"
#include "win/commdlg.h"
#include "win/dialog.h"

namespace {

using layer::resources::DialogItem;

constexpr DWORD PageStyle = WS_CHILD | DS_CONTROL;
constexpr DWORD Text = SS_LEFT | WS_VISIBLE;
constexpr DWORD Group = BS_GROUPBOX | WS_VISIBLE;
constexpr DWORD Check = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD Push = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;

const DialogItem DirectoryItems[] = {
    {"BUTTON", Group, 7, 7, 262, 126, IDC_STATIC, " Oruma 3.0 Directory "},
    {"STATIC", Text, 16, 22, 244, 50, IDC_STATIC,
     "Setup will place the documentation and configuration files of The Orumatic Screen Saver in the "
     "directory below.  If the directory does not exist, setup creates it.  Type another directory or press "
     "\"Browse\" to choose one."},
    {"EDIT", ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 16, 84, 184, 13, 1100, ""},
    {"BUTTON", Push, 206, 83, 54, 15, 1101, "Browse"},
};

const DialogItem InstallItems[] = {
    {"BUTTON", Group, 7, 7, 262, 126, IDC_STATIC, " Installation Options "},
    {"STATIC", Text, 16, 20, 244, 26, IDC_STATIC,
     "You are now ready to install The Orumatic Screen Saver.   Please review the options below and then "
     "press \"Next\" when you are ready to proceed."},
    {"BUTTON", Check, 16, 52, 244, 12, 1057, "Make Oruma 3.0 your default screen saver"},
    {"BUTTON", Check, 16, 66, 244, 12, 1058, "Add quick launcher (SS Skedo) to your task bar"},
    {"BUTTON", Check, 16, 80, 244, 12, 1059, "Add Oruma 3.0 configuration utility to Desktop"},
    {"BUTTON", Check, 16, 94, 244, 12, 1060, "Add Saved Settings to Desktop"},
    {"BUTTON", Check, 16, 108, 244, 12, 1062, "Install Aurvox"},
};

const DialogItem ConfigureItems[] = {
    {"BUTTON", Group, 7, 7, 262, 126, IDC_STATIC, " *** The Orumatic Screen Saver has been installed ***   "},
    {"STATIC", Text, 16, 22, 244, 18, IDC_STATIC,
     "Make additional configuration changes or press the \"Finish\" button to exit."},
    {"BUTTON", Push, 16, 50, 60, 15, 1087, "Test Drive"},
    {"STATIC", Text, 84, 50, 176, 20, IDC_STATIC, "Launch the main settings panel for the Orumatic Screen Saver."},
    {"BUTTON", Push, 16, 82, 60, 15, 1037, "Configure"},
    {"STATIC", Text, 84, 82, 176, 20, IDC_STATIC,
     "Configure Windows settings like the screen saver \"timeout\" period and password."},
};

// The classic open dialog reduced to a folder choice: the file name and file type controls
// are there but hidden.
const DialogItem FolderItems[] = {
    {"STATIC", Text, 6, 6, 92, 9, IDC_STATIC, "&Folders:"},
    {"STATIC", Text | SS_NOPREFIX, 6, 18, 92, 9, stc1, ""},
    {"LISTBOX", LBS_STANDARD | WS_VISIBLE | WS_TABSTOP, 6, 30, 92, 68, lst2, ""},
    {"STATIC", Text, 6, 104, 92, 9, IDC_STATIC, "Dri&ves:"},
    {"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, 6, 114, 92, 68, cmb2, ""},
    {"BUTTON", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 108, 6, 50, 14, IDOK, "OK"},
    {"BUTTON", Push, 108, 24, 50, 14, IDCANCEL, "Cancel"},
    {"BUTTON", Push, 108, 46, 50, 14, pshHelp, "&Help"},
    {"BUTTON", Check, 108, 68, 50, 12, chx1, "&Read only"},
    {"EDIT", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 6, 140, 92, 12, edt1, ""},
    {"LISTBOX", LBS_STANDARD | WS_TABSTOP, 6, 156, 92, 40, lst1, ""},
    {"STATIC", SS_LEFT, 6, 200, 92, 9, stc2, "List Files of &Type:"},
    {"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 6, 210, 92, 40, cmb1, ""},
    {"STATIC", SS_LEFT, 6, 130, 92, 9, stc3, "File &Name:"},
};

}  // namespace

void RegisterSetupDialogs() {
  using layer::resources::RegisterDialog;
  // The screen saver library opens the configuration (and so the wizard) from its template
  // 2003, an empty dialog that is never shown; kept when the configuration registered its own.
  if (!layer::resources::FindDialog(2003))
    RegisterDialog(2003, {DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 100, 40, "Empty", "MS Sans Serif", 8, {}});
  RegisterDialog("DLGDIRECTORY", {PageStyle, 0, 0, 276, 140, "Installation", "MS Sans Serif", 8, DirectoryItems});
  RegisterDialog("DLGINSTALL", {PageStyle, 0, 0, 276, 140, "Installation", "MS Sans Serif", 8, InstallItems});
  RegisterDialog("DLGCONFIGURE", {PageStyle, 0, 0, 276, 140, "Configure", "MS Sans Serif", 8, ConfigureItems});
  RegisterDialog(111, {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 166, 134, "Open", "MS Sans Serif", 8,
                       FolderItems});
}
