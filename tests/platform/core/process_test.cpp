/*
 * Checks command-line splitting and quoting, the starting and ending of host programs through
 * CreateProcessA and WinExec, the shared random generator, the tick count and the version query.
 * The process tests build a writable command line, start it, wait on the process handle, then read
 * the exit code and close both handles. The command mapper, the generator's seed and the
 * environment are state shared by the whole test program, so tests that change the mapper or the
 * environment put them back and generator tests seed first.
 */
#include "layer/process.h"

#include <algorithm>
#include <fstream>
#include <thread>

#include "test_root.h"
#include "win/crt.h"
#include "win/files.h"
#include "win/process.h"
#include "win/system.h"

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

struct SplitCase {
  const char* line;
  Args args;
};

TEST(CommandLine, SplitsByWindowsRules) {
  // Inside quotes a doubled quote yields one literal quote and the quoting goes on, so "a
  // ""quoted"" b" stays one argument. An empty pair of quotes still counts as an argument, while
  // an empty line gives no arguments at all.
  const SplitCase cases[] = {
      {"notepad.exe Readme.txt", {"notepad.exe", "Readme.txt"}},
      {"  prog   a\tb  ", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" /S", {"C:\\Program Files\\x.exe", "/S"}},
      {"C:\\dir\\prog.exe \"a b\" c", {"C:\\dir\\prog.exe", "a b", "c"}},
      {"p a\\\\b", {"p", "a\\\\b"}},         // backslashes without a quote are literal
      {"p \"a\\\\\" b", {"p", "a\\", "b"}},  // 2n backslashes before a quote: n, quote closes
      {"p a\\\"b", {"p", "a\"b"}},           // 2n+1: n and a literal quote
      {"p \"a \"\"quoted\"\" b\"", {"p", "a \"quoted\" b"}},
      {"p \"\"", {"p", ""}},
      {"\"C:\\dir\\\" x", {"C:\\dir\\", "x"}},  // the program name takes no escapes
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(layer::SplitCommandLine(c.line), c.args);
  }
}

TEST(CommandLine, QuotingRoundTrips) {
  // Each entry is hard in its own way. The empty string would vanish if it were not quoted. "C:\x
  // y\" needs quotes for its space, and then its last backslash has to be doubled or it would
  // escape the closing quote. The first entry is read back under the separate rule for program
  // names.
  const Args args = {
      "C:\\Program Files\\Oruma.SCR", "/S", "a b", "", "tail\\", "q\"uote", "back\\\\\"slash", "C:\\x y\\"};
  EXPECT_EQ(layer::SplitCommandLine(layer::JoinCommandLine(args)), args);
  EXPECT_EQ(layer::JoinCommandLine({"prog", "/s"}), "prog /s");
}

TEST(CommandLine, TailIsWhatFollowsTheProgramName) {
  // The tail is returned raw: blanks before the program name and between it and the tail are
  // dropped, but quotes in the tail stay.
  EXPECT_EQ(layer::CommandTail("prog"), "");
  EXPECT_EQ(layer::CommandTail("  prog   /u x"), "/u x");
  EXPECT_EQ(layer::CommandTail("\"C:\\Program Files\\Setup.exe\" \"a b\""), "\"a b\"");
}

TEST(CommandLine, OwnCommandLineStartsWithTheProgram) {
  const Args args = layer::SplitCommandLine(GetCommandLineA());
  ASSERT_FALSE(args.empty());
  // Depends on the name of the test executable, so renaming that program means changing this
  // string.
  EXPECT_NE(args[0].find("core_tests"), std::string::npos);
}

class ProcessTest : public FreshRoot {};

TEST_F(ProcessTest, StartsWithoutAShellSoNoArgumentRunsAnything) {
  const fs::path marker = dir() / "ran";
  const std::string attack = "x; touch " + marker.string() + " $(touch " + marker.string() + ") `touch " +
                             marker.string() + "` && touch " + marker.string();
  // The pipe stands outside the quoted argument, so both quoted and bare shell syntax are tried.
  // With no shell in between, all of it reaches echo as plain words. The string is not const
  // because CreateProcessA takes a writable buffer.
  std::string line = "/bin/echo " + layer::QuoteArgument(attack) + " | touch " + marker.string();
  STARTUPINFOA si{};
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  // Starts at 1 so that the 0 expected below can only come from the call.
  DWORD code = 1;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(CloseHandle(pi.hProcess));
  EXPECT_TRUE(CloseHandle(pi.hThread));
  // Looked at after the wait, when the started program has ended. The marker would exist if any of
  // the touch commands had run.
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(ProcessTest, ArgumentsArriveAsSplit) {
  // A program in the system folder, found by its bare name with or without ".exe".
  const fs::path script = driveC() / "WINDOWS" / "SYSTEM" / "echoargs";
  const fs::path out = dir() / "args.txt";
  fs::create_directories(script.parent_path());
  // The temporary stream closes at the end of the statement, which matters because Linux refuses
  // to execute a file that is still open for writing. The script puts brackets around each
  // argument, so a wrong split shows up in the text.
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" << out.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  // As the program sees it, the line is: echoargs.exe "a b" c\\d "e\"f". The two backslashes in
  // the middle have no quote after them and both survive, while the one before the quote is
  // consumed. The script on disk has no ".exe" in its name.
  char line[] = "echoargs.exe \"a b\" c\\\\d \"e\\\"f\"";
  STARTUPINFOA si{};
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, "C:\\", &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "[a b][c\\\\d][e\"f]");
}

TEST_F(ProcessTest, StartFailuresAreReported) {
  // WinExec reports failure through its return value, which is an error code of 31 or less; larger
  // values mean success. A bare name that is not found and a path whose folder is missing give
  // different codes.
  EXPECT_EQ(WinExec("no-such-program-here.exe x", SW_SHOW), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(WinExec("C:\\nowhere\\prog.exe", SW_SHOW), ERROR_PATH_NOT_FOUND);
  // A newly written file has no execute permission and its text is no program format, so it exists
  // but cannot be started.
  std::ofstream(driveC() / "plain.txt") << "not a program";
  char line[] = "C:\\plain.txt";
  PROCESS_INFORMATION pi{};
  EXPECT_FALSE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_GT(WinExec("/bin/true", SW_SHOW), 31u);
}

TEST_F(ProcessTest, WaitTimesOutOnARunningProcess) {
  char line[] = "/bin/sleep 5";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  // 20 ms is far shorter than the 5 seconds the program sleeps, so the wait has to time out.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_TRUE(TerminateProcess(pi.hProcess, 1));
  // Waits again after the termination, since the handle is signalled once the process has ended.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

TEST_F(ProcessTest, MappedCommandsAreHandledByTheMapper) {
  Args seen;
  // Returning nullopt declines the command. Returning an empty list makes WinExec report success
  // although the list names no program to start.
  layer::SetCommandMapper([&](const Args& args) -> std::optional<Args> {
    if (args[0] != "notepad.exe") return std::nullopt;
    seen = args;
    return Args{};
  });
  EXPECT_GT(WinExec("notepad.exe Readme.txt", SW_SHOW), 31u);
  // The mapper refers to the local variable seen, so it has to be removed before this test
  // returns.
  layer::SetCommandMapper(nullptr);
  EXPECT_EQ(seen, (Args{"notepad.exe", "Readme.txt"}));
}

TEST(Crt, GeneratorMatchesTheWindowsRunTime) {
  crt::srand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(crt::rand(), e);
  // Seeding again with the same value restarts the sequence, so the first number is 41 once more.
  crt::srand(1);
  EXPECT_EQ(crt::rand(), 41);
}

TEST(Crt, GeneratorIsSharedByThreadsWithoutLosingSteps) {
  // Two threads drawing at once take distinct steps of the one sequence: together they draw
  // exactly the numbers one thread would.
  crt::srand(7);
  std::vector<int> sequential(2000);
  for (int& v : sequential) v = crt::rand();
  crt::srand(7);
  std::vector<int> a(1000), b(1000);
  // The thread and the main thread draw 1000 numbers each, as many as the sequential run. If both
  // took the same step, one number would appear twice and a later one would be missing.
  std::thread t([&] {
    for (int& v : a) v = crt::rand();
  });
  for (int& v : b) v = crt::rand();
  t.join();
  std::vector<int> both = a;
  both.insert(both.end(), b.begin(), b.end());
  // Which thread gets which step is left to chance, so only the sorted collections can be
  // compared. Sorting keeps duplicates, so repeated numbers are still counted.
  std::sort(both.begin(), both.end());
  std::sort(sequential.begin(), sequential.end());
  EXPECT_EQ(both, sequential);
}

TEST(Time, TickCountAdvancesInMilliseconds) {
  const DWORD start = GetTickCount();
  Sleep(30);
  const DWORD elapsed = GetTickCount() - start;  // unsigned difference survives the wrap
  EXPECT_GE(elapsed, 30u);
  // A loose upper limit, leaving room for a busy machine while still catching a wrong unit.
  EXPECT_LT(elapsed, 5000u);
}

TEST(Version, PlatformComesFromTheEnvironment) {
  OSVERSIONINFOA info{};
  // The caller has to fill in the size before the call; the last check shows that a size too small
  // for the structure is refused.
  info.dwOSVersionInfoSize = sizeof info;
  // The empty string gives the same platform as "2".
  for (auto [value, platform] : {std::pair{"1", VER_PLATFORM_WIN32_WINDOWS}, std::pair{"2", VER_PLATFORM_WIN32_NT},
                                 std::pair{"", VER_PLATFORM_WIN32_NT}}) {
    setenv("SAVERS_PLATFORM", value, 1);
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, platform);
  }
  // Removes the variable so that later tests in this process do not inherit the last value.
  unsetenv("SAVERS_PLATFORM");
  info.dwOSVersionInfoSize = 4;
  EXPECT_FALSE(GetVersionExA(&info));
}

}  // namespace

TEST_F(ProcessTest, ACopiedProgramStillRuns) {
  GetWindowsDirectoryA(nullptr, 0);  // makes the root
  const fs::path tool = driveC() / "tool";
  {
    // The inner block closes the stream before the file is copied, so the script's text is flushed
    // to disk by then.
    std::ofstream out(tool);
    out << "#!/bin/sh\nexit 3\n";
  }
  // The group bits make this mode (0750) differ from what a newly created file would normally get,
  // so the comparison below shows that the copy took over the permissions.
  fs::permissions(tool, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  ASSERT_TRUE(CopyFileA("C:\\tool", "C:\\copied", FALSE));
  EXPECT_EQ(fs::status(driveC() / "copied").permissions(), fs::status(tool).permissions());
  char line[] = "C:\\copied";
  STARTUPINFOA si{};
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  // The script's own exit code, 3, shows that the copy really ran; code started at 0.
  EXPECT_EQ(code, 3u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}
