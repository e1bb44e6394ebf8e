// The fixture saver run as its own process: modes, the end after SAVERS_RUN_MS and SIGTERM, one
// saver at a time, a throwing window procedure, and the capture of a palette display.

#include <QImage>
#include <algorithm>
#include <csignal>

#include "host_test.h"

namespace {

using SaverProcess = HostTest;

// Runs the fixture for 400 ms and reads the order of its window messages from the log it leaves
// behind. The later tests work the same way: start a child, let its run time or a signal end it,
// then check the exit code and the log lines.
TEST_F(SaverProcess, FullScreenRunGetsCreateEraseTimersAndDestroyInOrder) {
  const ChildRun run = RunFixture({"/s"}, {{"SAVERS_RUN_MS", "400"}});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const int create = IndexOf(run.log, "WM_CREATE Screen Saver");
  const int erase = IndexOf(run.log, "WM_ERASEBKGND");
  const int timer = IndexOf(run.log, "WM_TIMER 7");
  const int key = IndexOf(run.log, "WM_KEYDOWN");
  const int destroy = IndexOf(run.log, "WM_DESTROY");
  // IndexOf gives -1 for a missing line. With create known to be at least 0, the rising chain
  // below also proves that each later message was logged.
  ASSERT_GE(create, 0);
  EXPECT_LT(create, erase);
  EXPECT_LT(erase, timer);
  EXPECT_LT(timer, key) << "SAVERS_RUN_MS ends a saver with a key press";
  EXPECT_LT(key, destroy);
  // WM_DESTROY must be the very last line, so no timer or key reaches the window procedure after
  // it.
  EXPECT_EQ(destroy + 1, static_cast<int>(run.log.size()));
}

TEST_F(SaverProcess, SwitchesInEitherCaseAndPrefix) {
  for (const std::string sw : {"-S", "/S", "-s"}) {
    const ChildRun run = RunFixture({sw}, {{"SAVERS_RUN_MS", "100"}}, "run" + sw.substr(1) + ".log");
    EXPECT_EQ(run.exitCode, 0) << sw;
    EXPECT_GE(IndexOf(run.log, "WM_CREATE Screen Saver"), 0) << sw;
  }
}

// The daemons' switches and the Windows ones reach the same saver window; headless, a window
// id leaves a full-screen saver of its own.
TEST_F(SaverProcess, DaemonSwitchesRunTheSaver) {
  // Each row pairs the switches with the start of the expected WM_CREATE line. The fixture logs
  // its window title there, which tells a preview from a full-screen saver.
  const std::vector<std::pair<std::vector<std::string>, const char*>> table = {
      {{"-root"}, "WM_CREATE Screen Saver"},
      {{"--root"}, "WM_CREATE Screen Saver"},
      {{"--root", "--window-id", "0x3a00007"}, "WM_CREATE Screen Saver"},
      {{"-window-id", "4660"}, "WM_CREATE Screen Saver"},
      {{"/l", "4660"}, "WM_CREATE Preview"},
  };
  int n = 0;
  for (const auto& [args, created] : table) {
    // The fixture appends to its log, so each row gets a file of its own; in a shared one, lines
    // from an earlier row could satisfy the checks.
    const ChildRun run = RunFixture(args, {{"SAVERS_RUN_MS", "100"}}, "daemon" + std::to_string(n++) + ".log");
    EXPECT_EQ(run.exitCode, 0) << args[0] << run.errors;
    EXPECT_GE(IndexOf(run.log, created), 0) << args[0];
    EXPECT_GE(IndexOf(run.log, "WM_DESTROY"), 0) << args[0];
  }
}

TEST_F(SaverProcess, PreviewRunsInAWindowOfItsOwnHeadless) {
  const ChildRun run = RunFixture({"/p", "12345"}, {{"SAVERS_RUN_MS", "300"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_GE(IndexOf(run.log, "WM_CREATE Preview"), 0);
  EXPECT_GE(IndexOf(run.log, "WM_TIMER"), 0);
  EXPECT_GE(IndexOf(run.log, "WM_DESTROY"), 0);
}

TEST_F(SaverProcess, ConfigureAndNoSwitchReachTheConfigureDialog) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"/c"}, {}, {"/c:4711"}}) {
    // All three runs use the default log name and the fixture appends, so without this the exact
    // comparison below would also see the lines of the previous run.
    std::filesystem::remove(File("fixture.log"));
    const ChildRun run = RunFixture(args, {{"SAVERS_UI_LOG", File("ui.log").string()}});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // Comparing the whole log also proves that no saver window was made, since that would have
    // added a WM_CREATE line. No run time is set, so the dialog has to reach its OK without one.
    EXPECT_EQ(run.log, (std::vector<std::string>{"REGISTER", "CONFIGURE INIT", "CONFIGURE OK"}));
  }
}

TEST_F(SaverProcess, ASecondSaverEndsAtOnceAndSigtermEndsTheFirstLikeAKey) {
  FixtureProcess first = StartFixture({"/s"}, {{"SAVERS_RUN_MS", "20000"}}, "first.log");
  // A logged timer proves that the first saver's window is up before the second one starts. Its 20
  // s run time keeps it alive until the signal.
  ASSERT_TRUE(PumpUntil([&] { return IndexOf(ReadLines(File("first.log")), "WM_TIMER") >= 0; }, 10000));

  const auto started = std::chrono::steady_clock::now();
  const ChildRun second = RunFixture({"/s"}, {{"SAVERS_RUN_MS", "20000"}}, "second.log");
  EXPECT_EQ(second.exitCode, 0);
  // The fixture logs as soon as its window is created, so an empty log means that its window
  // procedure never got that far.
  EXPECT_TRUE(second.log.empty()) << "the second saver made no window";
  // The bound is half the second saver's run time, which tells an immediate end from one brought
  // about by SAVERS_RUN_MS.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

  first->Signal(SIGTERM);
  const ChildRun run = Finish(std::move(first), "first.log");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_LT(IndexOf(run.log, "WM_KEYDOWN"), IndexOf(run.log, "WM_DESTROY"));
  // The comparison above would also hold with no key at all, as -1 is less than any found index,
  // so the key's presence is checked separately.
  EXPECT_GE(IndexOf(run.log, "WM_KEYDOWN"), 0);
}

TEST_F(SaverProcess, SigintEndsASaverLikeAKey) {
  FixtureProcess saver = StartFixture({"/s"}, {{"SAVERS_RUN_MS", "20000"}}, "saver.log");
  // Waits until the message loop is delivering timers, so the signal meets a running saver and not
  // one still starting up.
  ASSERT_TRUE(PumpUntil([&] { return IndexOf(ReadLines(File("saver.log")), "WM_TIMER") >= 0; }, 10000));
  saver->Signal(SIGINT);
  const ChildRun run = Finish(std::move(saver), "saver.log");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_GE(IndexOf(run.log, "WM_KEYDOWN"), 0);
  EXPECT_LT(IndexOf(run.log, "WM_KEYDOWN"), IndexOf(run.log, "WM_DESTROY"));
}

// A drawing step that never ends holds the display: the window thread still gets its timers
// and the key, the end waits its 2 s, terminates the thread and goes on, and the process ends
// with the saver's own code; the capture does not wait for the display for ever.
TEST_F(SaverProcess, AStepThatNeverEndsLetsTheSaverEndAfterItsJoin) {
  // The 60 s run time is longer than the test waits anywhere, so it is the signal that ends this
  // saver.
  FixtureProcess saver = StartFixture(
      {"/s"}, {{"FIXTURE_RUNAWAY", "1"}, {"SAVERS_RUN_MS", "60000"}, {"SAVERS_CAPTURE", File("last.png").string()}},
      "saver.log");
  ASSERT_TRUE(PumpUntil([&] { return IndexOf(ReadLines(File("saver.log")), "RUNAWAY STEP") >= 0; }, 10000));
  // Reads the log afresh on each call and counts the timers after the step's line. The wait above
  // guarantees that the line exists; with -1 the range would start before the beginning of the
  // log.
  const auto timersAfterStep = [&] {
    const auto log = ReadLines(File("saver.log"));
    const int step = IndexOf(log, "RUNAWAY STEP");
    return static_cast<int>(std::count(log.begin() + step, log.end(), "WM_TIMER 7"));
  };
  // Several timers after the step show that the window thread keeps dispatching while the drawing
  // thread holds the display.
  ASSERT_TRUE(PumpUntil([&] { return timersAfterStep() >= 3; }, 10000)) << "the window thread waits on the step";
  saver->Signal(SIGTERM);
  const ChildRun run = Finish(std::move(saver), "saver.log");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_LT(IndexOf(run.log, "WM_KEYDOWN"), IndexOf(run.log, "WM_DESTROY"));
  // The termination line must be there and be the last. If it were missing, the left side would be
  // 0, which only an empty log could match.
  EXPECT_EQ(IndexOf(run.log, "RUNAWAY TERMINATED") + 1, static_cast<int>(run.log.size()));
}

TEST_F(SaverProcess, AThrowingWindowProcedureEndsTheProgramWithAMessage) {
  // The exception comes at the first timer, long before the 5 s are over, so the run time is only
  // a backstop.
  const ChildRun run = RunFixture({"/s"}, {{"FIXTURE_THROW", "1"}, {"SAVERS_RUN_MS", "5000"}});
  ASSERT_TRUE(run.finished);
  EXPECT_NE(run.exitCode, 0);
  // The first text is the exception's own message, which has to survive into the error output;
  // "threw" comes from the report around it.
  EXPECT_NE(run.errors.find("fixture failure"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("threw"), std::string::npos) << run.errors;
}

TEST_F(SaverProcess, CaptureShowsThePaletteAtTheLastFrame) {
  const std::string png = File("last.png").string();
  const ChildRun run =
      RunFixture({"/s"}, {{"FIXTURE_PALETTE", "1"}, {"SAVERS_RUN_MS", "700"}, {"SAVERS_CAPTURE", png}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  std::vector<std::string> colours;
  for (const auto& line : run.log)
    if (line.rfind("PALETTE ", 0) == 0) colours.push_back(line);
  // 20 changes a second for 0.7 s, less what starting up takes.
  EXPECT_GE(colours.size(), 6u);
  // colours.back() below needs at least one entry, and the EXPECT above lets the test carry on
  // after failing.
  ASSERT_FALSE(colours.empty());
  int r = 0, g = 0, b = 0;
  // The fixture logs each colour right after setting it, so the last line is the colour on display
  // at the end. Its second tick, for example, logs "PALETTE 37 11 250", which makes the pixel
  // 0x250BFA.
  ASSERT_EQ(std::sscanf(colours.back().c_str(), "PALETTE %d %d %d", &r, &g, &b), 3);
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(png)));
  // The size is the SAVERS_SCREEN value that StartFixture sets. The fixture fills its window once
  // with palette entry 0, so two corners and the middle must all show that entry's latest colour;
  // the mask drops the alpha byte.
  EXPECT_EQ(image.size(), QSize(320, 240));
  for (const QPoint p : {QPoint(0, 0), QPoint(160, 120), QPoint(319, 239)})
    EXPECT_EQ(image.pixel(p) & 0xFFFFFF, static_cast<QRgb>((r << 16) | (g << 8) | b)) << p.x() << "," << p.y();
}

TEST_F(SaverProcess, AWindowProgramAsksWithoutAWindowAndClosesAfterRunMsWithItsControlsDumped) {
  const std::string ui = File("ui.jsonl").string();
  const std::string dump = File("dump.jsonl").string();
  const ChildRun run = RunFixture(
      {}, {{"SAVERS_RUN_MS", "300"}, {"SAVERS_UI_LOG", ui}, {"SAVERS_DUMP", dump}, {"SAVERS_ANSWERS", "yes"}},
      "window.log", FIXTURE_WINDOW);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // Here the run time ends the program through WM_CLOSE, where a saver gets a key press. The first
  // line is the scripted answer as the program received it.
  EXPECT_EQ(run.log, (std::vector<std::string>{"yes", "WM_CLOSE"}));
  const JsonLog boxes = JsonLog::Read(ui);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["answer"].toString(), "yes");
  const JsonLog controls = JsonLog::Read(dump);
  ASSERT_EQ(controls.size(), 1u);
  const QJsonObject& edit = controls[0];
  EXPECT_EQ(edit["window"].toString(), "Fixture Application");
  EXPECT_EQ(edit["id"].toInt(), 700);
  EXPECT_EQ(edit["text"].toString(), "line one\r\nline two\r\n");
}

TEST_F(SaverProcess, AWindowProgramWithNoFittingAnswerTakesTheFirstButton) {
  const std::string ui = File("ui.jsonl").string();
  // "menu:1" is a menu choice, which a message box cannot use. The box falls back to its first
  // button and logs the answer it could not match, so a faulty script shows up in the log.
  const ChildRun run = RunFixture({}, {{"SAVERS_ANSWERS", "menu:1"}, {"SAVERS_RUN_MS", "200"}, {"SAVERS_UI_LOG", ui}},
                                  "window.log", FIXTURE_WINDOW);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const JsonLog boxes = JsonLog::Read(ui);
  ASSERT_EQ(boxes.size(), 1u);
  const QJsonObject& box = boxes[0];
  EXPECT_EQ(box["answer"].toString(), "yes");
  EXPECT_TRUE(box["default"].toBool());
  EXPECT_EQ(box["unmatched"].toString(), "menu:1");
}

// Offscreen but unscripted, the question waits for a person: no default answers it. The end
// (SAVERS_RUN_MS here, a signal alike) closes it as Escape would, and the program stops there.
TEST_F(SaverProcess, AWindowProgramsUnscriptedQuestionWaitsAndTheEndAnswersNo) {
  const std::string ui = File("ui.jsonl").string();
  // SAVERS_ANSWERS is left out on purpose, and HostTest::SetUp has cleared it from this process,
  // so the child cannot inherit a script.
  const ChildRun run = RunFixture({}, {{"SAVERS_RUN_MS", "300"}, {"SAVERS_UI_LOG", ui}}, "window.log", FIXTURE_WINDOW);
  ASSERT_TRUE(run.finished);
  // The program's own exit code after a No, unlike the 0 of the answered runs. Its log stops at
  // "no", without the WM_CLOSE they end with.
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_EQ(run.log, (std::vector<std::string>{"no"}));
  const JsonLog boxes = JsonLog::Read(ui);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["answer"].toString(), "no");
  EXPECT_FALSE(boxes[0].contains("default"));
}

}  // namespace
