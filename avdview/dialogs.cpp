// The about box and the "&Open AVD File" dialog.

#include "avdview.h"
#include "resources/resource.h"
#include "win/commdlg.h"
#include "win/dialog.h"

namespace {

INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      // Pressing Esc arrives as IDCANCEL although the box has no such button.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(hDlg, LOWORD(wParam));
        return TRUE;
      }
      break;
    case WM_CLOSE: EndDialog(hDlg, IDCANCEL); return TRUE;
    default: break;
  }
  return FALSE;
}

}  // namespace

void ShowAboutBox(HWND hwndOwner) {
  DialogBoxParamA(hInst, MAKEINTRESOURCEA(IDD_ABOUTBOX), hwndOwner, AboutDlgProc, 0);
}

void OpenAvdFile(HWND hwndOwner, HWND hwndText) {
  char szFile[MAX_PATH] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwndOwner;
  ofn.hInstance = hInst;
  // The list is made of pairs of label and pattern and ends at an empty string; the literal's own
  // closing zero supplies that second zero.
  ofn.lpstrFilter = "Aurvox Files (*.AVD)\0*.AVD\0All Files (*.*)\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = szFile;
  ofn.nMaxFile = sizeof szFile;
  ofn.lpstrTitle = "AVD File Name (for Open)";
  // Only the folder has to exist. A missing file name can come back, and ShowCatalogue then
  // reports it in the listing.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOREADONLYRETURN | OFN_PATHMUSTEXIST;
  // Cancelling gives zero and leaves the current listing untouched.
  if (GetOpenFileNameA(&ofn)) ShowCatalogue(hwndText, szFile);
}
