// The "Display" page: the current mode, the mode the saver value "DisplayMode" names, the modes
// the display offers, a permanent switch and a five-second test.

#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "runtime/settings_store.h"
#include "win/gdi.h"
#include "win/security.h"
#include "win/shutdown.h"
#include "win/system.h"
#include "win/thread.h"

// Lists the display's modes and switches to the selected one, for good or for a five-second trial.
// Create fills the list and hangs a heap-allocated mode record on each entry; ApplyMode takes the
// record from the selection, and FreeModes deletes the records when the page is destroyed. Both
// buttons reach ApplyMode through a WM_COMMAND the page sends itself, with lParam saying whether
// the switch is permanent. That message cannot return an outcome, so ApplyMode leaves it in
// ModeNeedsRestart for TestMode to read.
std::int32_t ModeNeedsRestart = 0;

namespace {

constexpr int CurrentModeBox = 1039;
constexpr int SaverModeBox = 1040;
constexpr int ModeList = 1043;
constexpr int SwitchButton = 1104;
constexpr int TestButton = 2;
constexpr int ApplyCommand = 1;

// Serves both a reading of the screen and WM_DISPLAYCHANGE: 16 bits at 800 by 600 shows "65536
// Colors at 800x600".
void ShowCurrentMode(HWND page, unsigned bits, int width, int height) {
  char text[96];
  std::snprintf(text, sizeof text, "%lu Colors at %dx%d", ColourCount(bits), width, height);
  SetDlgItemTextA(page, CurrentModeBox, text);
}

void ShowScreenMode(HWND page) {
  HDC screen = GetDC(nullptr);
  // Planar modes spread a pixel over several planes, so the depth is the product: 1 bit on 4
  // planes is 4 bits, or 16 colours.
  const auto bits = static_cast<unsigned>(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES));
  const int width = GetDeviceCaps(screen, HORZRES);
  const int height = GetDeviceCaps(screen, VERTRES);
  ReleaseDC(nullptr, screen);
  ShowCurrentMode(page, bits, width, height);
}

// EnumDisplaySettingsA needs dmSize filled in before the call, and a zero dmDriverExtra says that
// no private driver data follows the record.
void NewModeRecord(DEVMODEA* mode) {
  std::memset(mode, 0, sizeof *mode);
  mode->dmSize = sizeof(DEVMODEA);
  mode->dmDriverExtra = 0;
}

// The text stays "Default" when the key or the value is missing or the value has another size. A
// longer value fails the query, while a shorter one succeeds and is turned away by the size
// comparison.
void Create(HWND page) {
  DEVMODEA stored{};
  DWORD size = 0;
  char text[128] = "Default";
  // The value is read whole, as the 148-byte record it must be.
  HKEY key = nullptr;
  char path[300];
  SaverKeyPath(path, sizeof path);
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    size = sizeof stored;
    if (RegQueryValueExA(key, "DisplayMode", nullptr, nullptr, reinterpret_cast<BYTE*>(&stored), &size) ==
            ERROR_SUCCESS &&
        size == sizeof stored)
      DescribeMode(text, sizeof text, &stored);
    RegCloseKey(key);
  }
  SetDlgItemTextA(page, SaverModeBox, text);

  HWND list = GetDlgItem(page, ModeList);
  // Mode numbers run from 0 without gaps, so the first failing index ends the list; its unused
  // record is deleted at once.
  for (DWORD index = 0;; ++index) {
    auto* mode = new DEVMODEA;
    NewModeRecord(mode);
    if (!EnumDisplaySettingsA(nullptr, index, mode)) {
      delete mode;
      break;
    }
    DescribeMode(text, sizeof text, mode);
    // The record is attached at the index the list returns, since a sorted list need not add the
    // text at the end. From here on the list entry owns the record.
    const LRESULT entry = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(mode));
  }
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  ShowScreenMode(page);
}

void FreeModes(HWND page) {
  HWND list = GetDlgItem(page, ModeList);
  const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    delete reinterpret_cast<DEVMODEA*>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    // Clearing the item data keeps a deleted record from being reached again; ApplyMode ignores an
    // entry whose data is null.
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(i), 0);
  }
}

void ApplyMode(HWND page, bool permanent) {
  // Cleared first, so that an earlier refusal does not carry over into this attempt.
  ModeNeedsRestart = 0;
  HWND list = GetDlgItem(page, ModeList);
  const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR) return;
  auto* mode = reinterpret_cast<DEVMODEA*>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
  if (mode == nullptr) return;
  // CDS_TEST only asks whether the mode could be set and leaves the screen as it is.
  if (ChangeDisplaySettingsA(mode, CDS_TEST) == DISP_CHANGE_RESTART) {
    MessageBoxA(page, "This mode requires a restart so it cannot be tested.", "Can't Test This Mode",
                MB_OK | MB_ICONSTOP);
    ModeNeedsRestart = 1;
    return;
  }
  // CDS_UPDATEREGISTRY also stores the mode as the user's setting. With 0 the change is temporary,
  // which lets TestMode return to the stored mode.
  const LONG result = ChangeDisplaySettingsA(mode, permanent ? CDS_UPDATEREGISTRY : 0);
  if (result == DISP_CHANGE_SUCCESSFUL) {
    if (permanent) ShowScreenMode(page);
  } else if (result == DISP_CHANGE_RESTART) {
    if (MessageBoxA(page,
                    "You must restart your computer for the settings to take effect.\nWould you like to restart now?",
                    "Restart?", MB_YESNO) == IDYES) {
      // The Cancel press is posted, not sent, so the sheet starts to close only after this handler
      // has returned.
      if (RestartWindows(page))
        PostMessageA(GetParent(page), PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      else
        MessageBoxA(page, "You still must restart your computer for the settings to take effect", "Restart", MB_OK);
    }
  } else {
    MessageBoxA(page, "Unable to change display mode.", "Error", MB_OK);
  }
}

void TestMode(HWND page) {
  MessageBoxA(page,
              "The resolution will be changed for five seconds and then changed back.\nPress OK to start the test...",
              "Test Display Settings", MB_OK | MB_ICONINFORMATION);
  // SendMessageA returns only after ApplyMode has finished, so ModeNeedsRestart is already up to
  // date on the next line.
  SendMessageA(page, WM_COMMAND, ApplyCommand, FALSE);
  if (ModeNeedsRestart) return;
  HWND sheet = GetParent(page);
  ShowWindow(sheet, SW_HIDE);
  // The page's thread sleeps through the trial with the sheet hidden. A null mode then brings back
  // the settings stored in the registry.
  Sleep(5000);
  ChangeDisplaySettingsA(nullptr, 0);
  ShowWindow(sheet, SW_SHOW);
  MessageBoxA(page, "If you were able to see your screen properly then this display mode is OK.",
              "Test Display Settings", MB_OK | MB_ICONINFORMATION);
}

// Must follow the failed call directly, because any API call in between can replace the last
// error. The format takes exactly one int.
void ShowError(HWND owner, const char* format) {
  char text[96];
  std::snprintf(text, sizeof text, format, static_cast<int>(GetLastError()));
  MessageBoxA(owner, text, "Error", MB_OK);
}

}  // namespace

// Shifting a 32-bit long by 32 is undefined, so depths from 32 up give the largest 32-bit value
// instead. 8 bits give 256, 24 bits 16777216.
unsigned long ColourCount(unsigned bits) { return bits >= 32 ? 4294967295ul : 1ul << bits; }

// Builds the text from the fields that dmFields declares valid: 8 bits, 640 by 480 and 60 Hz give
// "256 Colors at 640x480 60Hz". The size must be at least 1, as the terminator is written first.
void DescribeMode(char* text, std::size_t size, const DEVMODEA* mode) {
  std::size_t used = 0;
  auto append = [&](const char* format, auto... values) {
    if (used >= size) return;
    // snprintf returns the length the full text would have had, so used can pass size after a cut.
    // The check above then stops further pieces before size - used could wrap round.
    const int n = std::snprintf(text + used, size - used, format, values...);
    if (n > 0) used += static_cast<std::size_t>(n);
  };
  text[0] = '\0';
  if (mode->dmFields & DM_BITSPERPEL) append("%lu Colors at", ColourCount(mode->dmBitsPerPel));
  if ((mode->dmFields & DM_PELSWIDTH) && (mode->dmFields & DM_PELSHEIGHT))
    append(" %dx%d", static_cast<int>(mode->dmPelsWidth), static_cast<int>(mode->dmPelsHeight));
  if (mode->dmFields & DM_DISPLAYFREQUENCY) {
    if (mode->dmDisplayFrequency <= 1)
      append("%s", " Default Hz");
    else
      append(" %dHz", static_cast<int>(mode->dmDisplayFrequency));
  }
  // ChangeDisplaySettingsA wants a pointer it may write through, so the test runs on a copy of the
  // caller's record.
  DEVMODEA probe = *mode;
  if (ChangeDisplaySettingsA(&probe, CDS_TEST) == DISP_CHANGE_RESTART) append("%s", "  [Restart Required]");
}

// Returns 1 once Windows has accepted the restart request, which it carries out asynchronously,
// and 0 after telling the user which step failed.
int RestartWindows(HWND owner) {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  // Only the NT family demands the shutdown privilege, which a process holds disabled until it
  // enables it in its own token.
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
      ShowError(owner, "OpenProcessTokenError %d");
      return 0;
    }
    TOKEN_PRIVILEGES privileges{};
    LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    // AdjustTokenPrivileges can return success without having granted the privilege, so the last
    // error decides. It is kept aside because CloseHandle may change it, and put back for
    // ShowError.
    const DWORD error = GetLastError();
    CloseHandle(token);
    if (error != ERROR_SUCCESS) {
      SetLastError(error);
      ShowError(owner, "AdjustTokenPrivileges Error %d");
      return 0;
    }
  }
  if (!ExitWindowsEx(EWX_REBOOT, 0)) {
    ShowError(owner, "ExitWindowsEx Error %d");
    return 0;
  }
  return 1;
}

INT_PTR CALLBACK DisplayPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: Create(page); return TRUE;
    case WM_DISPLAYCHANGE:
      ShowCurrentMode(page, static_cast<unsigned>(wParam), LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case ApplyCommand: ApplyMode(page, lParam != 0); return TRUE;
        case SwitchButton: SendMessageA(page, WM_COMMAND, ApplyCommand, TRUE); return TRUE;
        case TestButton: TestMode(page); return TRUE;
        default: return FALSE;
      }
    // The parent gets WM_DESTROY before its children are destroyed, so the list can still hand out
    // its records here.
    case WM_DESTROY: FreeModes(page); return FALSE;
    default: return FALSE;
  }
}
