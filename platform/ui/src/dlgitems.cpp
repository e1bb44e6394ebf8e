// The dialog item calls: texts, numbers, check states and messages by control id. An id the
// dialog lacks is reported on stderr and the call fails, so that a template and its dialog
// procedure that disagree are seen at once.

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "win/dialog.h"
#include "win/system.h"

namespace {

constexpr DWORD kControlIdNotFound = 1421;  // ERROR_CONTROL_ID_NOT_FOUND

// Looks the control up for the calls below, with `call` naming the caller in the message. IsWindow
// is asked after the lookup has failed, just to choose between the two messages. Either way the
// last error becomes kControlIdNotFound and the result is null, which each caller turns into FALSE
// or 0.
HWND Item(HWND hDlg, int id, const char* call) {
  HWND item = GetDlgItem(hDlg, id);
  if (item != nullptr) return item;
  if (!IsWindow(hDlg))
    std::fprintf(stderr, "savers: %s: %p is not a window\n", call, static_cast<void*>(hDlg));
  else
    std::fprintf(stderr, "savers: %s: the dialog has no control %d\n", call, id);
  SetLastError(kControlIdNotFound);
  return nullptr;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  HWND item = Item(hDlg, nIDDlgItem, "SetDlgItemTextA");
  return item != nullptr ? SetWindowTextA(item, lpString) : FALSE;
}

UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
  // Emptied before the lookup, so a missing control leaves the caller an empty string and not old
  // buffer contents.
  if (lpString != nullptr && cchMax > 0) lpString[0] = '\0';
  HWND item = Item(hDlg, nIDDlgItem, "GetDlgItemTextA");
  return item != nullptr ? static_cast<UINT>(GetWindowTextA(item, lpString, cchMax)) : 0;
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  // The longest text is "-2147483648", 11 characters and the null, so 16 bytes are enough.
  char text[16];
  if (bSigned)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(uValue));
  else
    std::snprintf(text, sizeof text, "%u", uValue);
  return SetDlgItemTextA(hDlg, nIDDlgItem, text);
}

// Accepts blanks, an optional minus when bSigned is set, digits, then blanks up to the end. A
// result of 0 may be a real zero or a failure, and lpTranslated tells them apart: it starts FALSE
// and turns TRUE only at the end.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  if (lpTranslated != nullptr) *lpTranslated = FALSE;
  HWND item = Item(hDlg, nIDDlgItem, "GetDlgItemInt");
  if (item == nullptr) return 0;
  char text[64];
  const int length = GetWindowTextA(item, text, sizeof text);
  // A text that fills the buffer may have been cut, and its first 63 characters could pass for a
  // whole number.
  if (length >= static_cast<int>(sizeof text) - 1) return 0;  // longer than any number
  const char* p = text;
  while (IsBlank(*p)) ++p;
  const bool negative = *p == '-';
  if (negative) {
    if (!bSigned) return 0;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  unsigned long long value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + static_cast<unsigned>(*p - '0');
    // Tested after each digit, so `value` stays far below the 64-bit limit however many digits
    // follow.
    if (value > 0xFFFFFFFFull) return 0;
    ++p;
  }
  while (IsBlank(*p)) ++p;
  if (*p != '\0') return 0;
  UINT result = 0;
  if (bSigned) {
    const long long signedValue = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
    // With bSigned, "-2147483648" passes and "2147483648" fails. An accepted negative travels in
    // the UINT as its bit pattern: "-5" returns 0xFFFFFFFB, which the caller casts back to int.
    if (signedValue < INT_MIN || signedValue > INT_MAX) return 0;
    result = static_cast<UINT>(static_cast<int>(signedValue));
  } else {
    result = static_cast<UINT>(value);
  }
  if (lpTranslated != nullptr) *lpTranslated = TRUE;
  return result;
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND item = Item(hDlg, nIDButton, "CheckDlgButton");
  if (item == nullptr) return FALSE;
  SendMessageA(item, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  HWND item = Item(hDlg, nIDButton, "IsDlgButtonChecked");
  return item != nullptr ? static_cast<UINT>(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  if (!IsWindow(hDlg) || nIDFirstButton > nIDLastButton) return FALSE;
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
    // Ids in the range that have no control are skipped without a report, so GetDlgItem is used
    // here and not Item.
    if (HWND item = GetDlgItem(hDlg, id))
      SendMessageA(item, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND item = Item(hDlg, nIDDlgItem, "SendDlgItemMessageA");
  return item != nullptr ? SendMessageA(item, Msg, wParam, lParam) : 0;
}
