// The saver window in this process: the simulation thread, pausing, painting, clicks, the
// pop-up menu with its commands and dialogs (scripted answers), and stopping.

#include "saver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "isaac.h"
#include "layer/automation.h"
#include "quorvel_data.h"
#include "resource.h"
#include "settings.h"
#include "test_root.h"
#include "win/files.h"
#include "win/profile.h"
#include "win/system.h"

namespace {

class SaverWindow : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    setenv("SAVERS_UNPACED", "1", 1);
    layer::automation::ResetForTesting();
    RegisterQuorvelResources();
    WritePrivateProfileStringA(kIniSection, "sound", "0", kIniFile);
    WritePrivateProfileStringA(kIniSection, "population", "10", kIniFile);
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = ScreenSaverProc;
      wc.lpszClassName = "QuorTestSaver";
      RegisterClassA(&wc);
      registered = true;
    }
  }
  void TearDown() override {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    Pump(50);
    unsetenv("SAVERS_ANSWERS");
    unsetenv("SAVERS_UNPACED");
    FreshRoot::TearDown();
  }
  void Open() {
    window_ = CreateWindowA("QuorTestSaver", "Screen Saver", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    HDC dc = GetDC(window_);
    SendMessageA(window_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(window_, dc);
    ASSERT_NE(TheEnvironment, nullptr);
    WaitRunning();
  }
  void WaitRunning() {
    ASSERT_TRUE(PumpUntil([] { return TheEnvironment && TheEnvironment->StopRequest == 0; }, 5000));
  }
  static void Pump(int ms) {
    PumpUntil([] { return false; }, ms);
  }
  // Dispatches messages for at most `ms`, returning as soon as `done` holds after a message.
  template <typename Done>
  static bool PumpUntil(Done done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (done()) return true;
      }
      if (done()) return true;
      Sleep(1);
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }
  void Answers(const char* answers) {
    setenv("SAVERS_ANSWERS", answers, 1);
    layer::automation::ResetForTesting();
  }
  void RightClick() {
    SendMessageA(window_, WM_RBUTTONDOWN, 0, MAKELONG(100, 100));
    Pump(100);  // the chosen command arrives as a message
  }
  HWND window_ = nullptr;
};

TEST_F(SaverWindow, RunsPausesRepaintsAndStops) {
  Open();
  Environment* env = TheEnvironment;
  EXPECT_EQ(env->population, 10);
  EXPECT_EQ(env->sound, 0);
  Pump(200);
  EXPECT_EQ(TogglePause(env), 1);
  EXPECT_EQ(env->Paused, 1);
  // A paused simulation still repaints.
  InvalidateRect(window_, nullptr, TRUE);
  UpdateWindow(window_);
  EXPECT_EQ(env->PaintHandshake, 0);
  EXPECT_EQ(TogglePause(env), 0);
  EXPECT_EQ(env->Paused, 0);
  InvalidateRect(window_, nullptr, TRUE);
  UpdateWindow(window_);
  Pump(100);
  // Exiting while paused: the thread is resumed to see the stop request.
  PauseSimulation(env);
  StopSimulation(env);
  TheEnvironment = nullptr;
}

TEST_F(SaverWindow, FeedingAndPunishingClicks) {
  Open();
  Environment* env = TheEnvironment;
  PauseSimulation(env);
  Biot* b = nullptr;
  for (int i = 0; i < env->SlotsInUse && !b; ++i) b = env->Slots[i];
  ASSERT_NE(b, nullptr);
  const int x = (b->BoxLeft + b->BoxRight) / 2, y = (b->BoxTop + b->BoxBottom) / 2;
  const int energy = b->Energy, capacity = b->Capacity;
  const std::uint32_t age = b->Age;
  // The world stays paused through the clicks (pauses nest), so the biot stays where it is.
  FeedMode = 1;
  ClickBiot(env, x, y, 2);
  EXPECT_GT(b->Energy, energy + capacity / 2);
  ClickBiot(env, x, y, 0);
  EXPECT_GE(b->Age, age + 200000);  // withers from its next 16th step
  EXPECT_EQ(env->Paused, 1);
  ResumeSimulation(env);
  FeedMode = 0;
  // Empty desktop: nothing but a pause and a resume.
  ClickBiot(env, 639, 479, 0);
  EXPECT_EQ(env->Paused, 0);
}

TEST_F(SaverWindow, MenuTogglesFeedingAndPause) {
  Open();
  Answers("menu:40009,menu:40002,menu:40002");
  RightClick();
  EXPECT_EQ(FeedMode, 1);
  RightClick();
  EXPECT_EQ(TheEnvironment->Paused, 1);
  RightClick();
  EXPECT_EQ(TheEnvironment->Paused, 0);
  FeedMode = 0;
  EXPECT_TRUE(IsWindow(window_));
}

TEST_F(SaverWindow, SettingsFromTheMenuTakeEffectAndTheSaverStays) {
  Open();
  Answers("menu:40018,ok");
  RightClick();
  Pump(100);
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_NE(TheEnvironment, nullptr);
  EXPECT_EQ(GetPrivateProfileIntA(kIniSection, "chance", -1, kIniFile), 15u);
}

TEST_F(SaverWindow, StartNewWithTheSeedShownGivesTheSamePopulation) {
  // Paced, and paused as soon as each population runs: the first biot may die within a few
  // hundred frames, and the comparison is of the populations as they were made.
  unsetenv("SAVERS_UNPACED");
  RandomSeed(31337);
  Open();
  PauseSimulation(TheEnvironment);
  Genome first{};
  std::memcpy(&first, &TheEnvironment->Slots[0]->genome, sizeof first);
  TheEnvironment->lifeSpan = 12345;  // marks the old environment (it may be reused memory)
  ResumeSimulation(TheEnvironment);
  // The dialog shows the current seed; "ok" presses its default button, "Start with this seed".
  Answers("menu:40007,ok");
  SendMessageA(window_, WM_RBUTTONDOWN, 0, MAKELONG(100, 100));
  ASSERT_TRUE(PumpUntil(
      [] { return TheEnvironment && TheEnvironment->lifeSpan != 12345 && TheEnvironment->StopRequest == 0; }, 5000));
  PauseSimulation(TheEnvironment);
  EXPECT_EQ(TheEnvironment->lifeSpan, 9000);
  ASSERT_NE(TheEnvironment->Slots[0], nullptr);
  EXPECT_EQ(0, std::memcmp(&first, &TheEnvironment->Slots[0]->genome, sizeof first));
  ResumeSimulation(TheEnvironment);
  // Cancel leaves the population alone.
  TheEnvironment->lifeSpan = 12345;
  Answers("menu:40007,cancel");
  RightClick();
  ASSERT_NE(TheEnvironment, nullptr);
  EXPECT_EQ(TheEnvironment->lifeSpan, 12345);
}

// Five hundred biots with pauses, repaints and clicks from the window thread, then a stop; run
// under ThreadSanitizer for the length QUOR_SOAK_SECONDS gives (a few seconds by default).
TEST_F(SaverWindow, ABusyPopulationWithPausesRepaintsAndAStop) {
  WritePrivateProfileStringA(kIniSection, "population", "500", kIniFile);
  Open();
  const char* soak = std::getenv("QUOR_SOAK_SECONDS");
  const int seconds = soak ? std::atoi(soak) : 3;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int round = 0;
  while (std::chrono::steady_clock::now() < end) {
    Pump(20);
    switch (round++ % 4) {
      case 0:
        InvalidateRect(window_, nullptr, TRUE);
        UpdateWindow(window_);
        break;
      case 1: TogglePause(TheEnvironment); break;
      case 2: ClickBiot(TheEnvironment, 10 * round % 640, 7 * round % 480, round % 3 == 0 ? 2 : 0); break;
      default: TogglePause(TheEnvironment); break;
    }
  }
  EXPECT_GT(TheEnvironment->Living, 0);
  DestroyWindow(window_);
  window_ = nullptr;
  EXPECT_EQ(TheEnvironment, nullptr);
}

// Last: the saver ends.
TEST_F(SaverWindow, ExitSavesThePopulation) {
  Open();
  Pump(100);
  Answers("menu:8");
  RightClick();
  EXPECT_NE(GetFileAttributesA(PopulationFilePath), INVALID_FILE_ATTRIBUTES);
  Pump(100);
}

}  // namespace
