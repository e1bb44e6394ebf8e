#pragma once
// Helpers for the host tests: a fresh root per test, message pumping, and the fixture saver
// run as a child process with the automation variables.

#include <gtest/gtest.h>

#include <QJsonObject>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "json_log.h"
#include "layer/automation.h"
#include "program.h"
#include "test_root.h"
#include "win/system.h"
#include "win/user.h"

using support::JsonLog;
using support::ReadLines;

// Dispatches messages of this thread until `done` or the time is up; true when done.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  MSG msg;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return done();
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (done()) return true;
    Sleep(2);
  }
  return done();
}

inline void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

// A fixture program run to its end: its exit code and errors, and the lines of its own log.
struct ChildRun {
  int exitCode = -1;
  bool finished = false;
  std::string errors;
  std::vector<std::string> log;
};

using FixtureProcess = std::unique_ptr<support::RunningProgram>;

// A test with a fresh root and the automation variables of this process cleared.
class HostTest : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    for (const char* name : {"SAVERS_ANSWERS", "SAVERS_UI_LOG", "SAVERS_DUMP", "SAVERS_RUN_MS", "SAVERS_CAPTURE"})
      unsetenv(name);
    layer::automation::ResetForTesting();
  }

  std::filesystem::path File(const std::string& name) const { return dir() / name; }

  // Starts a fixture program headless in a small screen, its log (FIXTURE_LOG) in `logName`.
  // `vars` may name SAVERS_UI_LOG and SAVERS_DUMP; else they are left unset.
  FixtureProcess StartFixture(const std::vector<std::string>& args, std::map<std::string, std::string> vars,
                              const std::string& logName, const char* program = FIXTURE_SAVER) {
    vars.try_emplace("QT_QPA_PLATFORM", "offscreen");
    vars["FIXTURE_LOG"] = File(logName).string();
    vars["SAVERS_SCREEN"] = "320x240";
    if (const char* tsan = std::getenv("TSAN_OPTIONS"))
      vars["TSAN_OPTIONS"] = std::string(tsan) + " suppressions=" HOST_TSAN_SUPPRESSIONS;
    const bool logs = vars.count("SAVERS_UI_LOG") != 0 || vars.count("SAVERS_DUMP") != 0;
    auto child = std::make_unique<support::RunningProgram>(support::ProgramRun{
        .program = program, .args = args, .env = std::move(vars), .logs = logs, .timeoutMs = 20000});
    EXPECT_TRUE(child->started());
    return child;
  }

  ChildRun Finish(FixtureProcess child, const std::string& logName, int ms = 20000) {
    const support::ProgramResult result = child->Wait(ms);
    return ChildRun{result.exitCode, result.ended, result.err, ReadLines(File(logName))};
  }

  ChildRun RunFixture(const std::vector<std::string>& args, const std::map<std::string, std::string>& vars,
                      const std::string& logName = "fixture.log", const char* program = FIXTURE_SAVER) {
    return Finish(StartFixture(args, vars, logName, program), logName);
  }
};

// The index of the first line starting with `prefix`, or -1.
inline int IndexOf(const std::vector<std::string>& lines, const std::string& prefix) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
  return -1;
}
