/*
 * Answers Win32 shell calls with what the desktop offers. SystemParametersInfoA keeps the screen
 * saver settings in two layers, a per-process override and strings in the registry, and a read
 * takes the override first. WinHelpA resolves a help name to a host file and hands it to xdg-open,
 * or logs it in automated runs. SHChangeNotify does nothing but log the event.
 */
#include "win/shell.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "environment.h"
#include "launch.h"
#include "layer/automation.h"
#include "layer/paths.h"
#include "win/registry.h"
#include "win/system.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDesktopKey = "Control Panel\\Desktop";
constexpr UINT kDefaultTimeout = 900;  // seconds, as a fresh Windows has it

// Changes made without SPIF_UPDATEINIFILE last for this process only.
struct SessionSettings {
  // SystemParametersInfoA holds this for its whole call, registry access included, so an override
  // and its stored value change together.
  std::mutex mutex;
  // Empty means no override, so the registry value counts; the same holds for timeout.
  std::optional<bool> active;
  std::optional<UINT> timeout;
  bool saverRunning = false;
};

SessionSettings& Session() {
  static SessionSettings settings;
  return settings;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Gives nullopt for a missing key or value, a type other than REG_SZ, or any failed query, so
// callers see one "not stored" case.
std::optional<std::string> ReadDesktopString(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  char buffer[32] = {};
  // One byte less than the buffer is offered, so the zeroed last byte ends the string even if the
  // stored data has no terminator.
  DWORD type = 0, size = sizeof buffer - 1;
  const LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  return std::string(buffer);
}

LONG WriteDesktopString(const char* name, const std::string& value) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                            &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  // The size counts the terminating zero, as REG_SZ data should: "1" is written as 2 bytes.
  rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  return rc;
}

// A help file by name: a bare name is looked for in the current folder, beside the program,
// in the Windows folder and in the system folder, as WinHelp did.
std::optional<fs::path> FindHelpFile(std::string name) {
  if (const auto window = name.find('>'); window != std::string::npos) name.resize(window);  // "file>window"
  std::vector<std::string> candidates{name};
  // A name with a folder or drive in it is tried as it stands; only a bare name gets the further
  // candidates.
  if (name.find_first_of("\\/:") == std::string::npos) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the program's folder is left out and the search goes on with the
    // Windows folders.
    if (!ec) candidates.push_back(layer::WindowsPath(self.parent_path()) + "\\" + name);
    candidates.push_back("C:\\WINDOWS\\" + name);
    candidates.push_back("C:\\WINDOWS\\SYSTEM\\" + name);
  }
  for (const auto& candidate : candidates) {
    auto host = layer::HostPath(candidate);
    std::error_code ec;
    // The first hit wins, so the order of candidates is the search order. The error_code overload
    // makes an unreadable path count as no file instead of throwing.
    if (host && fs::is_regular_file(*host, ec)) return host;
  }
  return std::nullopt;
}

}  // namespace

void SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID) {
  layer::automation::JsonRecord record("shell-notify");
  record.Number("event", wEventId);
  // dwItem1 points to text only for the path type; under other types it may be an item list, so it
  // is not read.
  if ((uFlags & SHCNF_TYPE) == SHCNF_PATHA && dwItem1) record.Text("path", static_cast<const char*>(dwItem1));
  layer::automation::LogUi(record);
}

BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT fWinIni) {
  SessionSettings& session = Session();
  std::lock_guard lock(session.mutex);
  switch (uiAction) {
    case SPI_GETSCREENSAVEACTIVE: {
      if (!pvParam) return Fail(ERROR_INVALID_PARAMETER);
      // A missing value does not equal "1", so with no override and nothing stored the saver is
      // reported as off.
      const bool active = session.active ? *session.active : ReadDesktopString("ScreenSaveActive") == "1";
      *static_cast<BOOL*>(pvParam) = active ? TRUE : FALSE;
      return TRUE;
    }
    case SPI_SETSCREENSAVEACTIVE:
      if (fWinIni & SPIF_UPDATEINIFILE) {
        if (const LONG rc = WriteDesktopString("ScreenSaveActive", uiParam ? "1" : "0"); rc != ERROR_SUCCESS)
          return Fail(static_cast<DWORD>(rc));
        // The override goes once the write has succeeded, since it would otherwise hide the saved
        // value. A failed write returns earlier and leaves it in place.
        session.active.reset();
      } else {
        session.active = uiParam != 0;
      }
      return TRUE;
    case SPI_GETSCREENSAVETIMEOUT: {
      if (!pvParam) return Fail(ERROR_INVALID_PARAMETER);
      UINT timeout = kDefaultTimeout;
      if (session.timeout) {
        timeout = *session.timeout;
      } else if (auto stored = ReadDesktopString("ScreenSaveTimeOut")) {
        try {
          // stoul reads leading digits: "600" gives 600, while "abc" throws and leaves 900.
          timeout = static_cast<UINT>(std::stoul(*stored));
        } catch (const std::exception&) {
          // a value that is no number keeps the default
        }
      }
      *static_cast<INT*>(pvParam) = static_cast<INT>(timeout);
      return TRUE;
    }
    case SPI_SETSCREENSAVETIMEOUT:
      if (fWinIni & SPIF_UPDATEINIFILE) {
        if (const LONG rc = WriteDesktopString("ScreenSaveTimeOut", std::to_string(uiParam)); rc != ERROR_SUCCESS)
          return Fail(static_cast<DWORD>(rc));
        session.timeout.reset();
      } else {
        session.timeout = uiParam;
      }
      return TRUE;
    case SPI_SETSCREENSAVERRUNNING:
      // The old state must be handed out before the next line replaces it, or the caller would get
      // back its own new value.
      if (pvParam) *static_cast<BOOL*>(pvParam) = session.saverRunning ? TRUE : FALSE;
      session.saverRunning = uiParam != 0;
      return TRUE;
    default: return Fail(ERROR_INVALID_PARAMETER);
  }
}

BOOL WinHelpA(HWND, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR) {
  // Tested before the name, because a quit request may come with a null one.
  if (uCommand == HELP_QUIT) return TRUE;
  if (!lpszHelp || !*lpszHelp) return Fail(ERROR_INVALID_PARAMETER);
  const auto file = FindHelpFile(lpszHelp);
  if (!file) return Fail(ERROR_FILE_NOT_FOUND);
  // Comes after the lookup, so a missing help file fails in automated runs just as it does
  // otherwise.
  if (layer::sys::Automated()) {
    layer::automation::LogUi(layer::automation::JsonRecord("help").Text("file", lpszHelp).Number("command", uCommand));
    return TRUE;
  }
  if (!layer::sys::StartDetached({"xdg-open", file->string()})) return Fail(ERROR_NOT_SUPPORTED);
  return TRUE;
}
