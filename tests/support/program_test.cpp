// The program runner, on the shell: what the program gets (arguments, folder, environment, the
// automation variables) and what comes back (exit code, output, logs), and a program that does
// not end in time.

#include "program.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "test_root.h"

namespace {

using support::ProgramRun;
using support::RunProgram;

class ProgramTest : public FreshRoot {};

// With -c the word after the script becomes $0, so an argument a test appends arrives as $1.
ProgramRun Shell(const std::string& script) { return {.program = "/bin/sh", .args = {"-c", script, "sh"}}; }

TEST_F(ProgramTest, PassesArgumentsFolderAndEnvironment) {
  setenv("SUPPORT_INHERITED", "from the test", 1);
  // printf repeats its format for each argument, so seven values come out, each followed by a bar.
  // The script's exit 3 and the line on standard error check the other two results.
  ProgramRun run = Shell(R"(printf '%s|' "$PWD" "$SAVERS_ROOT" "$SUPPORT_INHERITED" "$SUPPORT_GIVEN" )"
                         R"("$SAVERS_ANSWERS" "$SAVERS_RUN_MS" "$1"; echo oops >&2; exit 3)");
  run.args.push_back("one arg");
  run.folder = dir();
  run.env = {{"SUPPORT_GIVEN", "a b"}};
  run.answers = "yes,ok";
  run.runMs = 250;
  const auto result = RunProgram(run);
  // The variable belongs to the whole test process, so it is removed again for later tests.
  unsetenv("SUPPORT_INHERITED");
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.out, dir().string() + "|" + root().string() + "|from the test|a b|yes,ok|250|one arg|");
  EXPECT_EQ(result.err, "oops\n");
}

TEST_F(ProgramTest, ACleanEnvironmentHoldsOnlyWhatIsGiven) {
  ProgramRun run = Shell(R"(echo "[$SAVERS_ROOT][$ONLY]")");
  run.cleanEnvironment = true;
  run.logs = false;
  run.env = {{"ONLY", "this"}};
  // SAVERS_ROOT prints empty because nothing is inherited. The script needs no PATH, as echo is
  // built into the shell.
  EXPECT_EQ(RunProgram(run).out, "[][this]\n");
}

TEST_F(ProgramTest, ReadsBackTheUiLogAndTheDump) {
  const auto result = RunProgram(Shell(R"(echo '{"kind":"messagebox","answer":"yes"}' >> "$SAVERS_UI_LOG";)"
                                       R"(echo '{"id":7,"kind":"edit","text":"x"}' >> "$SAVERS_DUMP")"));
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_EQ(result.uiLog.size(), 1u);
  EXPECT_EQ(support::Text(result.uiLog[0], "answer"), "yes");
  EXPECT_TRUE(result.dump.Has("edit", {{"id", 7}, {"text", "x"}}));

  // Named files stay for the test; output can go to a file of its own.
  ProgramRun named = Shell(R"(echo '{"kind":"a"}' >> "$SAVERS_UI_LOG"; echo out; echo err >&2)");
  // These files lie outside the runner's temporary folder, so they can be read again after the
  // run.
  named.uiLogFile = dir() / "ui.jsonl";
  named.outputFile = dir() / "output.txt";
  EXPECT_EQ(RunProgram(named).uiLog.Count("a"), 1u);
  EXPECT_EQ(support::JsonLog::Read(dir() / "ui.jsonl").Count("a"), 1u);
  // Both streams share one open file, so the lines stand in the order they were written.
  EXPECT_EQ(support::ReadText(dir() / "output.txt"), "out\nerr\n");
}

TEST_F(ProgramTest, AProgramMayBeSignalledWhileItRuns) {
  // The trap is set before the ready file appears, so a signal sent after that ends in exit 7. The
  // shell runs the trap once the current sleep is over, hence the short sleeps.
  ProgramRun run = Shell(R"(trap 'exit 7' TERM; : > "$1"; while :; do sleep 0.05; done)");
  run.args.push_back((dir() / "ready").string());
  support::RunningProgram program(run);
  ASSERT_TRUE(program.started());
  // Waits at most 1000 times 10 ms, about 10 seconds.
  for (int i = 0; i < 1000 && !std::filesystem::exists(dir() / "ready"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(program.Running());
  EXPECT_TRUE(program.Signal(SIGTERM));
  const auto result = program.Wait(10000);
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 7);
  EXPECT_FALSE(program.Running());
  EXPECT_FALSE(program.Signal(SIGTERM)) << "an ended program is not signalled";
}

TEST_F(ProgramTest, AProgramThatDoesNotEndIsKilledAndFailsTheTest) {
  // exec puts sleep in the shell's place, so the kill hits sleep itself and leaves no child
  // behind.
  ProgramRun run = Shell("exec sleep 30");
  run.timeoutMs = 300;
  support::ProgramResult result;
  EXPECT_NONFATAL_FAILURE(result = RunProgram(run), "did not end in time");
  EXPECT_FALSE(result.ended);
  EXPECT_EQ(result.exitCode, -1);
  EXPECT_EQ(result.signal, SIGKILL);
  // Far below the 30 seconds of the sleep, so the kill must have ended it.
  EXPECT_LT(result.elapsedMs, 10000);
}

TEST_F(ProgramTest, AMissingProgramFailsTheTest) {
  support::ProgramResult result;
  // Exactly one failure is expected: the constructor reports the start, and RunProgram adds none
  // for a program that never started.
  EXPECT_NONFATAL_FAILURE(result = RunProgram({.program = dir() / "none"}), "cannot start");
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.exitCode, -1);
}

}  // namespace
