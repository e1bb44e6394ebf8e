#pragma once
// Property sheets and wizards.
//
// Notices reach the pages as WM_NOTIFY with a PSHNOTIFY (hdr.hwndFrom the sheet), in the order
// Windows sends them:
//   start          the start page is created (WM_INITDIALOG, lParam its PROPSHEETPAGEA), then
//                  PSN_SETACTIVE
//   tab change     PSN_KILLACTIVE to the current page (TRUE in DWL_MSGRESULT keeps it), then
//                  the new page is created on first show and gets PSN_SETACTIVE
//   OK             PSN_KILLACTIVE to the current page, then PSN_APPLY (lParam TRUE) to every
//                  created page in page order; PSNRET_INVALID_NOCHANGEPAGE keeps the sheet open
//   Apply          the same with lParam FALSE; the sheet stays open
//   Cancel         PSN_RESET to every created page
//   wizard Next    PSN_WIZNEXT (-1 stays, 0 the next page, else a page's template id), then
//                  PSN_KILLACTIVE and PSN_SETACTIVE; Back the same with PSN_WIZBACK
//   wizard Finish  PSN_WIZFINISH (nonzero stays), then the wizard ends
// WM_ACTIVATE that the sheet's window receives (the user comes back to it) is passed on to every
// created page.

#include "win/dialog.h"

struct PROPSHEETPAGEA;
using LPCPROPSHEETPAGEA = const PROPSHEETPAGEA*;
using LPPROPSHEETPAGEA = PROPSHEETPAGEA*;
struct PropSheetPageHandle;
using HPROPSHEETPAGE = PropSheetPageHandle*;
using LPFNPSPCALLBACKA = UINT(CALLBACK*)(HWND, UINT, LPPROPSHEETPAGEA);
using PFNPROPSHEETCALLBACK = int(CALLBACK*)(HWND, UINT, LPARAM);

struct PROPSHEETPAGEA {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCSTR pszTemplate;
    const void* pResource;
  };
  union {
    HICON hIcon;
    LPCSTR pszIcon;
  };
  LPCSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKA pfnCallback;
  UINT* pcRefParent;
};

struct PROPSHEETHEADERA {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCSTR pszIcon;
  };
  LPCSTR pszCaption;
  UINT nPages;
  union {
    UINT nStartPage;
    LPCSTR pStartPage;
  };
  union {
    LPCPROPSHEETPAGEA ppsp;
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
};
using LPCPROPSHEETHEADERA = const PROPSHEETHEADERA*;

inline constexpr DWORD PSP_DEFAULT = 0x0000;
inline constexpr DWORD PSP_DLGINDIRECT = 0x0001;
inline constexpr DWORD PSP_USEHICON = 0x0002;
inline constexpr DWORD PSP_USEICONID = 0x0004;
inline constexpr DWORD PSP_USETITLE = 0x0008;
inline constexpr DWORD PSP_RTLREADING = 0x0010;
inline constexpr DWORD PSP_HASHELP = 0x0020;
inline constexpr DWORD PSP_USEREFPARENT = 0x0040;
inline constexpr DWORD PSP_USECALLBACK = 0x0080;

inline constexpr DWORD PSH_DEFAULT = 0x0000;
inline constexpr DWORD PSH_PROPTITLE = 0x0001;
inline constexpr DWORD PSH_USEHICON = 0x0002;
inline constexpr DWORD PSH_USEICONID = 0x0004;
inline constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;
inline constexpr DWORD PSH_WIZARD = 0x0020;
inline constexpr DWORD PSH_USEPSTARTPAGE = 0x0040;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
inline constexpr DWORD PSH_USECALLBACK = 0x0100;
inline constexpr DWORD PSH_HASHELP = 0x0200;
inline constexpr DWORD PSH_MODELESS = 0x0400;

inline constexpr UINT PSN_FIRST = 0U - 200U;
inline constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
inline constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
inline constexpr UINT PSN_APPLY = PSN_FIRST - 2;
inline constexpr UINT PSN_RESET = PSN_FIRST - 3;
inline constexpr UINT PSN_HELP = PSN_FIRST - 5;
inline constexpr UINT PSN_WIZBACK = PSN_FIRST - 6;
inline constexpr UINT PSN_WIZNEXT = PSN_FIRST - 7;
inline constexpr UINT PSN_WIZFINISH = PSN_FIRST - 8;
inline constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;

inline constexpr LONG_PTR PSNRET_NOERROR = 0;
inline constexpr LONG_PTR PSNRET_INVALID = 1;
inline constexpr LONG_PTR PSNRET_INVALID_NOCHANGEPAGE = 2;

struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};
using LPPSHNOTIFY = PSHNOTIFY*;

inline constexpr UINT PSM_SETCURSEL = WM_USER + 101;
inline constexpr UINT PSM_REMOVEPAGE = WM_USER + 102;
inline constexpr UINT PSM_ADDPAGE = WM_USER + 103;
inline constexpr UINT PSM_CHANGED = WM_USER + 104;
inline constexpr UINT PSM_RESTARTWINDOWS = WM_USER + 105;
inline constexpr UINT PSM_REBOOTSYSTEM = WM_USER + 106;
inline constexpr UINT PSM_CANCELTOCLOSE = WM_USER + 107;
inline constexpr UINT PSM_QUERYSIBLINGS = WM_USER + 108;
inline constexpr UINT PSM_UNCHANGED = WM_USER + 109;
inline constexpr UINT PSM_APPLY = WM_USER + 110;
inline constexpr UINT PSM_SETTITLEA = WM_USER + 111;
inline constexpr UINT PSM_SETWIZBUTTONS = WM_USER + 112;
inline constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
inline constexpr UINT PSM_SETFINISHTEXTA = WM_USER + 115;
inline constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
inline constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;

inline constexpr DWORD PSWIZB_BACK = 0x00000001;
inline constexpr DWORD PSWIZB_NEXT = 0x00000002;
inline constexpr DWORD PSWIZB_FINISH = 0x00000004;
inline constexpr DWORD PSWIZB_DISABLEDFINISH = 0x00000008;

inline constexpr int PSBTN_BACK = 0;
inline constexpr int PSBTN_NEXT = 1;
inline constexpr int PSBTN_FINISH = 2;
inline constexpr int PSBTN_OK = 3;
inline constexpr int PSBTN_APPLYNOW = 4;
inline constexpr int PSBTN_CANCEL = 5;
inline constexpr int PSBTN_HELP = 6;

// The ids of the sheet's own buttons and tab control.
inline constexpr int IDAPPLY = 0x3021;
inline constexpr int IDD_PSBACK = 0x3023;
inline constexpr int IDD_PSNEXT = 0x3024;
inline constexpr int IDD_PSFINISH = 0x3025;
inline constexpr int IDD_PSTAB = 0x3020;

// 1 after OK or Finish, 0 after Cancel, -1 when the sheet could not be made (a page template
// missing or broken, reported on stderr).
INT_PTR PropertySheetA(LPCPROPSHEETHEADERA lppsph);
HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA constPropSheetPagePointer);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPage);

inline BOOL PropSheet_SetCurSel(HWND hDlg, HPROPSHEETPAGE hpage, int index) {
  return static_cast<BOOL>(
      SendMessageA(hDlg, PSM_SETCURSEL, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(hpage)));
}
inline void PropSheet_Changed(HWND hDlg, HWND hwnd) {
  SendMessageA(hDlg, PSM_CHANGED, reinterpret_cast<WPARAM>(hwnd), 0);
}
inline void PropSheet_UnChanged(HWND hDlg, HWND hwnd) {
  SendMessageA(hDlg, PSM_UNCHANGED, reinterpret_cast<WPARAM>(hwnd), 0);
}
inline void PropSheet_SetWizButtons(HWND hDlg, DWORD dwFlags) {
  PostMessageA(hDlg, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(dwFlags));
}
inline BOOL PropSheet_PressButton(HWND hDlg, int iButton) {
  return PostMessageA(hDlg, PSM_PRESSBUTTON, static_cast<WPARAM>(iButton), 0);
}
inline void PropSheet_CancelToClose(HWND hDlg) { PostMessageA(hDlg, PSM_CANCELTOCLOSE, 0, 0); }
inline void PropSheet_SetTitle(HWND hDlg, DWORD dwStyle, LPCSTR lpszText) {
  SendMessageA(hDlg, PSM_SETTITLEA, static_cast<WPARAM>(dwStyle), reinterpret_cast<LPARAM>(lpszText));
}
inline HWND PropSheet_GetTabControl(HWND hDlg) {
  return reinterpret_cast<HWND>(SendMessageA(hDlg, PSM_GETTABCONTROL, 0, 0));
}
inline HWND PropSheet_GetCurrentPageHwnd(HWND hDlg) {
  return reinterpret_cast<HWND>(SendMessageA(hDlg, PSM_GETCURRENTPAGEHWND, 0, 0));
}
