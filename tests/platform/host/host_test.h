#pragma once
// Helpers for the host tests: a fresh root per test, message pumping, and the fixture saver
// run as a child process with the automation variables.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "layer/automation.h"
#include "test_root.h"
#include "win/system.h"
#include "win/user.h"

inline std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline QJsonObject ParseJsonLine(const std::string& line) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
  EXPECT_TRUE(doc.isObject()) << line;
  return doc.object();
}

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

struct ChildRun {
  int exitCode = -1;
  bool finished = false;
  std::string errors;
  std::vector<std::string> log;
};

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

  QProcess* StartFixture(const std::vector<std::string>& args, const std::map<std::string, std::string>& vars,
                         const std::string& logName) {
    auto* process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SAVERS_ROOT", QString::fromStdString(root().string()));
    env.insert("FIXTURE_LOG", QString::fromStdString(File(logName).string()));
    env.insert("SAVERS_SCREEN", "320x240");
    for (const auto& [key, value] : vars) env.insert(QString::fromStdString(key), QString::fromStdString(value));
    process->setProcessEnvironment(env);
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    process->start(FIXTURE_SAVER, list);
    EXPECT_TRUE(process->waitForStarted(5000));
    return process;
  }

  ChildRun Finish(QProcess* process, const std::string& logName, int ms = 20000) {
    ChildRun run;
    run.finished = process->waitForFinished(ms);
    if (!run.finished) process->kill(), process->waitForFinished(2000);
    run.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    run.errors = process->readAllStandardError().toStdString();
    run.log = ReadLines(File(logName));
    delete process;
    return run;
  }

  ChildRun RunFixture(const std::vector<std::string>& args, const std::map<std::string, std::string>& vars,
                      const std::string& logName = "fixture.log") {
    return Finish(StartFixture(args, vars, logName), logName);
  }
};

// The index of the first line starting with `prefix`, or -1.
inline int IndexOf(const std::vector<std::string>& lines, const std::string& prefix) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
  return -1;
}
