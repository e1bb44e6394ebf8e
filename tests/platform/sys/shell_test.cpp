/*
 * Checks the Windows shell, system-parameter, help, security and shutdown calls against what they
 * leave behind: a registry value, a line of JSON in the log, or an argument list for a desktop
 * tool. One fixture sets SAVERS_UI_LOG, so calls that would start or show something write to a log
 * that the test compares as a whole. The other leaves that variable alone and shrinks PATH to an
 * empty folder, then adds fake tools one by one to see which of them a Windows command is mapped
 * to. Both change environment variables of the whole process, so their teardown has to put these
 * back.
 */
#include "win/shell.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "layer/process.h"
#include "layer/shell_mapping.h"
#include "read_file.h"
#include "test_root.h"
#include "win/files.h"
#include "win/process.h"
#include "win/registry.h"
#include "win/security.h"
#include "win/shutdown.h"
#include "win/system.h"

namespace {

// A fresh root with SAVERS_UI_LOG pointing into it: an automation run.
class Shell : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    // The log lies inside the fresh root, so its text can be compared in full without lines from
    // an earlier test.
    log_ = dir() / "ui.log";
    setenv("SAVERS_UI_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SAVERS_UI_LOG");
    FreshRoot::TearDown();
  }
  std::string Log() const { return support::ReadText(log_); }
  // Reads the value from the registry and not through SystemParametersInfoA, so the tests can tell
  // a stored setting from one held by the process. A missing key, a missing value and a value that
  // is not REG_SZ all come back as "-".
  std::string DesktopValue(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key) != ERROR_SUCCESS) return "-";
    char text[32] = {};
    // The size goes in as the capacity of the buffer, 32 bytes, and comes back as the length of
    // the data.
    DWORD type = 0, size = sizeof text;
    const LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? text : "-";
  }
  std::filesystem::path log_;
};

TEST_F(Shell, ScreenSaverSwitchIsStoredWhereWindowsKeepsIt) {
  // Starts as TRUE, so the FALSE expected below proves that the call wrote its answer.
  BOOL active = TRUE;
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_FALSE(active);
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE));
  EXPECT_EQ(DesktopValue("ScreenSaveActive"), "1");
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_TRUE(active);

  // Without SPIF_UPDATEINIFILE the change lasts for the process only.
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0));
  // The stored "1" and the live FALSE now differ, which shows that the two are kept apart.
  EXPECT_EQ(DesktopValue("ScreenSaveActive"), "1");
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_FALSE(active);
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_UPDATEINIFILE));
  EXPECT_EQ(DesktopValue("ScreenSaveActive"), "0");

  EXPECT_FALSE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfoA(12345, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Shell, NoticesAndHelpAreLoggedNotShown) {
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, "C:\\WINDOWS\\Start Menu\\Programs\\StartUp", nullptr);
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);

  std::filesystem::create_directories(driveC() / "WINDOWS" / "SYSTEM");
  std::ofstream(driveC() / "WINDOWS" / "SYSTEM" / "Quorvel 3.hlp") << "help";
  EXPECT_TRUE(WinHelpA(nullptr, "Quorvel 3.hlp", HELP_INDEX, 0));  // found in the system folder
  EXPECT_FALSE(WinHelpA(nullptr, "Missing.hlp", HELP_INDEX, 0));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Quitting help needs no file: the same missing name that just failed with HELP_INDEX succeeds
  // here.
  EXPECT_TRUE(WinHelpA(nullptr, "Missing.hlp", HELP_QUIT, 0));

  // Four calls asked for help or sent a notice with success, yet three lines are expected:
  // HELP_QUIT writes none, and neither does the failed lookup. A notice without a path has no
  // "path" field at all. The event numbers are the SHCNE constants in decimal, for example 0x1000
  // as 4096.
  EXPECT_EQ(
      Log(),
      "{\"kind\":\"shell-notify\",\"event\":4096,\"path\":\"C:\\\\WINDOWS\\\\Start Menu\\\\Programs\\\\StartUp\"}\n"
      "{\"kind\":\"shell-notify\",\"event\":134217728}\n"
      "{\"kind\":\"help\",\"file\":\"Quorvel 3.hlp\",\"command\":3}\n");
}

TEST_F(Shell, RestartIsLoggedAndThePrivilegeCallsSucceed) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
  TOKEN_PRIVILEGES privileges{};
  ASSERT_TRUE(LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid));
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // AdjustTokenPrivileges can return TRUE without having granted all it was asked for, so callers
  // look at the last error too. A stale error is planted here to prove that success overwrites it.
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(CloseHandle(token));
  // The handle was closed one line above, so the same call must now fail.
  EXPECT_FALSE(AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr));

  // This token lacks TOKEN_ADJUST_PRIVILEGES, so it may be queried but not changed.
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  EXPECT_FALSE(AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr));
  EXPECT_TRUE(CloseHandle(token));
  LUID luid{};
  EXPECT_FALSE(LookupPrivilegeValueA(nullptr, "SeNoSuchPrivilege", &luid));
  EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_PRIVILEGE);

  EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
  EXPECT_EQ(Log(), "{\"kind\":\"restart\",\"flags\":2}\n");
}

TEST_F(Shell, WindowsProgramsAreLoggedNotStartedInAutomation) {
  // Has to come before the first start, since the commands below are meant to pass through the
  // mapping.
  layer::sys::InstallShellMapping();
  // WinExec reports success by a value above 31; lower values are error codes.
  EXPECT_GT(WinExec("notepad.exe Readme.txt", SW_SHOWNORMAL), 31u);
  EXPECT_GT(WinExec("control desktop", SW_SHOWNORMAL), 31u);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessA takes the command line as a non-const pointer, so it stands in an array and not
  // in a literal.
  char line[] = "C:\\WINDOWS\\control.exe desk.cpl";
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  // Although no program runs, the caller gets a process handle that can be waited on and is
  // already signalled or soon will be.
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 1000), WAIT_OBJECT_0);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  // Takes the mapper out again so that it does not act on later tests in the same process.
  layer::SetCommandMapper(nullptr);
  EXPECT_EQ(Log(),
            "{\"kind\":\"start\",\"command\":\"notepad.exe Readme.txt\"}\n"
            "{\"kind\":\"start\",\"command\":\"control desktop\"}\n"
            "{\"kind\":\"start\",\"command\":\"C:\\\\WINDOWS\\\\control.exe desk.cpl\"}\n");

  // No value means that the mapping has nothing to say about the command. That differs from an
  // empty argument list, which the desktop tests below get for a known command without a tool.
  EXPECT_EQ(layer::sys::MapShellCommand({"control", "main.cpl"}), std::nullopt);
  EXPECT_EQ(layer::sys::MapShellCommand({"C:\\Oruma\\Skedo.EXE"}), std::nullopt);
  EXPECT_EQ(layer::sys::MapShellCommand({}), std::nullopt);
}

// Outside automation the commands become the desktop's tools, found on PATH.
class ShellOnDesktop : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    // A variable that is not set gets no entry in the map, and TearDown reads a missing entry as
    // "unset it again".
    for (const char* name : {"PATH", "QT_QPA_PLATFORM", "VISUAL"})
      if (const char* v = std::getenv(name)) saved_[name] = v;
    bin_ = dir() / "bin";
    std::filesystem::create_directories(bin_);
    // With this empty folder as the whole PATH, tools installed on the machine cannot change the
    // results.
    setenv("PATH", bin_.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("VISUAL");
  }
  void TearDown() override {
    for (const char* name : {"PATH", "QT_QPA_PLATFORM", "VISUAL"}) {
      auto it = saved_.find(name);
      if (it != saved_.end())
        setenv(name, it->second.c_str(), 1);
      else
        unsetenv(name);
    }
    FreshRoot::TearDown();
  }
  // Puts an executable stub on the PATH. The stream is a temporary that closes at the end of its
  // statement, so the file is complete before its mode changes.
  void Tool(const char* name) {
    const auto path = bin_ / name;
    std::ofstream(path) << "#!/bin/sh\n";
    chmod(path.c_str(), 0755);
  }
  std::map<std::string, std::string> saved_;
  std::filesystem::path bin_;
};

TEST_F(ShellOnDesktop, NotepadOpensTheFileInTheDesktopsEditor) {
  const std::string readme = (driveC() / "Readme.txt").string();
  using Args = std::vector<std::string>;
  EXPECT_EQ(layer::sys::MapShellCommand({"notepad.exe", "C:\\Readme.txt"}), Args{});  // no editor at all
  setenv("VISUAL", "/bin/cat -n", 1);
  // VISUAL is split at the blank into program and option, the program name is matched in any case,
  // and the C: path becomes the host path.
  EXPECT_EQ(layer::sys::MapShellCommand({"NOTEPAD.EXE", "C:\\Readme.txt"}), (Args{"/bin/cat", "-n", readme}));
  Tool("xdg-open");
  // VISUAL is still set here, so this also shows that xdg-open goes before it.
  EXPECT_EQ(layer::sys::MapShellCommand({"notepad", "C:\\Readme.txt"}), (Args{"xdg-open", readme}));
  // A file name with blanks is one argument, as notepad takes its whole command tail.
  EXPECT_EQ(layer::sys::MapShellCommand({"notepad.exe", "C:\\My", "File.txt"}),
            (Args{"xdg-open", (driveC() / "My File.txt").string()}));
}

TEST_F(ShellOnDesktop, DisplaySettingsOpenAKnownTool) {
  using Args = std::vector<std::string>;
  // An empty list: the command is known, but no tool for it exists yet.
  EXPECT_EQ(layer::sys::MapShellCommand({"control", "desktop"}), Args{});
  Tool("xfce4-display-settings");
  EXPECT_EQ(layer::sys::MapShellCommand({"control.exe", "DESK.CPL"}), Args{"xfce4-display-settings"});
  Tool("gnome-control-center");
  // Both tools are present now and gnome-control-center wins. Unlike the other, it needs an
  // argument to open the right page.
  EXPECT_EQ(layer::sys::MapShellCommand({"control", "desktop"}), (Args{"gnome-control-center", "display"}));
}

}  // namespace
