/*
 * Lets a program end the desktop session through the Win32 sequence of opening its token, looking
 * up the shutdown privilege, adjusting the token and calling ExitWindowsEx. The token steps check
 * their arguments and report success without changing any rights; AdjustTokenPrivileges tests
 * NewState for null but does not read it. ExitWindowsEx decides from its flags alone:
 * SessionRequests turns them into dbus-send command lines, which run in turn until one succeeds.
 */
#include "win/security.h"

#include <memory>
#include <string>
#include <vector>

#include "environment.h"
#include "launch.h"
#include "layer/automation.h"
#include "layer/handles.h"
#include "layer/paths.h"
#include "win/process.h"
#include "win/shutdown.h"
#include "win/system.h"

namespace {

constexpr LUID kShutdownLuid{19, 0};  // the value Windows gives SeShutdownPrivilege

// Remembers the access mask given at opening, which AdjustTokenPrivileges later checks for
// TOKEN_ADJUST_PRIVILEGES.
class TokenObject final : public layer::KernelObject {
 public:
  explicit TokenObject(DWORD access) : access_(access) {}
  DWORD access() const { return access_; }

 private:
  DWORD access_;
};

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The session managers that can be asked to end the session, each with its own confirmation.
std::vector<std::vector<std::string>> SessionRequests(UINT flags) {
  // Reboot wins when both bits are set: EWX_SHUTDOWN | EWX_REBOOT gives reboot true and shutdown
  // false. With neither, as for EWX_LOGOFF (0), every request below becomes a logout.
  const bool reboot = flags & EWX_REBOOT;
  const bool shutdown = (flags & (EWX_SHUTDOWN | EWX_POWEROFF)) != 0 && !reboot;
  // With --print-reply dbus-send waits for the answer, so its exit status tells whether the call
  // worked; ExitWindowsEx relies on that.
  const std::vector<std::string> send = {"dbus-send", "--session", "--print-reply", "--reply-timeout=5000"};
  auto with = [&](std::vector<std::string> rest) {
    std::vector<std::string> all = send;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  const char* gnome = reboot     ? "org.gnome.SessionManager.Reboot"
                      : shutdown ? "org.gnome.SessionManager.Shutdown"
                                 : "org.gnome.SessionManager.Logout";
  const char* kdeKind = reboot ? "int32:1" : shutdown ? "int32:2" : "int32:0";
  const char* xfce = reboot     ? "org.xfce.Session.Manager.Restart"
                     : shutdown ? "org.xfce.Session.Manager.Shutdown"
                                : "org.xfce.Session.Manager.Logout";
  std::vector<std::vector<std::string>> out;
  // The GNOME Logout method takes a mode argument, while Reboot and Shutdown take none, so the
  // argument lists differ.
  if (reboot || shutdown)
    out.push_back(with({"--dest=org.gnome.SessionManager", "/org/gnome/SessionManager", gnome}));
  else
    out.push_back(with({"--dest=org.gnome.SessionManager", "/org/gnome/SessionManager", gnome, "uint32:0"}));
  out.push_back(with(
      {"--dest=org.kde.ksmserver", "/KSMServer", "org.kde.KSMServerInterface.logout", "int32:1", kdeKind, "int32:2"}));
  if (reboot || shutdown)
    out.push_back(with({"--dest=org.xfce.SessionManager", "/org/xfce/SessionManager", xfce, "boolean:true"}));
  else
    out.push_back(
        with({"--dest=org.xfce.SessionManager", "/org/xfce/SessionManager", xfce, "boolean:true", "boolean:true"}));
  return out;
}

}  // namespace

BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle) {
  if (!TokenHandle) return Fail(ERROR_INVALID_PARAMETER);
  if (ProcessHandle != GetCurrentProcess()) return Fail(ERROR_ACCESS_DENIED);
  *TokenHandle = layer::AddHandle(std::make_shared<TokenObject>(DesiredAccess));
  return TRUE;
}

BOOL LookupPrivilegeValueA(LPCSTR lpSystemName, LPCSTR lpName, PLUID lpLuid) {
  if (!lpName || !lpLuid) return Fail(ERROR_INVALID_PARAMETER);
  // A null or empty system name means the local machine, the one case handled.
  if (lpSystemName && *lpSystemName) return Fail(ERROR_NOT_SUPPORTED);
  if (!layer::EqualsNoCase(lpName, SE_SHUTDOWN_NAME)) return Fail(ERROR_NO_SUCH_PRIVILEGE);
  *lpLuid = kShutdownLuid;
  return TRUE;
}

BOOL AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges, PTOKEN_PRIVILEGES NewState,
                           DWORD BufferLength, PTOKEN_PRIVILEGES PreviousState, LPDWORD ReturnLength) {
  auto token = layer::FindHandleAs<TokenObject>(TokenHandle);
  if (!token) return Fail(ERROR_INVALID_HANDLE);
  if (!(token->access() & TOKEN_ADJUST_PRIVILEGES)) return Fail(ERROR_ACCESS_DENIED);
  if (!DisableAllPrivileges && !NewState) return Fail(ERROR_INVALID_PARAMETER);
  if (PreviousState) {
    // Nothing was enabled before: the previous state lists no privilege.
    if (BufferLength < sizeof(DWORD)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    // The count is the only field written, so a buffer of 4 bytes is enough.
    PreviousState->PrivilegeCount = 0;
  }
  if (ReturnLength) *ReturnLength = sizeof(DWORD);
  // Callers read GetLastError even after TRUE, because Windows reports ERROR_NOT_ALL_ASSIGNED that
  // way; a stale error left here would look like a refusal.
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL ExitWindowsEx(UINT uFlags, DWORD) {
  // Automated runs record the flags and return before any session manager is asked.
  if (layer::sys::Automated()) {
    layer::automation::LogUi(layer::automation::JsonRecord("restart").Number("flags", uFlags));
    return TRUE;
  }
  if (!layer::sys::FindOnPath("dbus-send")) return Fail(ERROR_NOT_SUPPORTED);
  // A manager that is not on the bus makes dbus-send exit nonzero, and the next one is tried.
  for (const auto& request : SessionRequests(uFlags))
    if (layer::sys::RunAndWait(request, 8000) == 0) return TRUE;
  return Fail(ERROR_NOT_SUPPORTED);
}
