// The saver window in process: what its end does to the restart, where the order of
// dormancy and input can be forced.

#include "zoikapp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "layer/host.h"
#include "read_file.h"
#include "test_root.h"
#include "win/crt.h"

namespace {

void StartHost() {
  static char name[] = "zoik_tests";
  static char* argv[] = {name, nullptr};
  static const bool started = (layer::host::Init(1, argv), true);
  (void)started;
}

// The window with the user's input in reach of the test.
class Window : public TZoikWindow {
 public:
  Window() : TZoikWindow(nullptr, AppName, nullptr) {}
  using TScrnSavWindow::EndedByInput;
};

class ZoikWindowEnd : public FreshRoot {
 protected:
  static void SetUpTestSuite() { StartHost(); }
  void SetUp() override {
    FreshRoot::SetUp();
    ASSERT_EQ(::chdir(dir().c_str()), 0);
    MaxX = 99;
    MaxY = 49;
    restart = 1;
    numDormant = numZoiks = newZoiks = dedZoiks = oldZoiks = dedInfants = 0;
    Fem = nullptr;
    ZoikStat = crt::fopen("ZoikStat.dat", "a");
    ASSERT_NE(ZoikStat, nullptr);
  }
  void TearDown() override {
    if (ZoikStat != nullptr) crt::fclose(ZoikStat);
    ZoikStat = nullptr;
    restart = 1;
    FreshRoot::TearDown();
  }
  std::string Log() const {
    if (ZoikStat != nullptr) std::fflush(ZoikStat);
    return support::ReadText(dir() / "ZoikStat.dat");
  }
};

// Whatever came first, dormancy or the key press: a run ended by input ends the program.
TEST_F(ZoikWindowEnd, InputWinsOverAnAllDormantRestart) {
  for (bool input : {false, true}) {
    SCOPED_TRACE(input ? "key pressed" : "no input");
    restart = 1;
    const std::size_t logged = Log().size();
    auto* window = new Window;
    ASSERT_GT(numZoiks, 0);
    numDormant = numZoiks;  // everyone fell dormant
    window->EndedByInput = input;
    delete window;
    EXPECT_EQ(restart, input ? 0 : 1);
    const std::string thisRun = Log().substr(logged);
    EXPECT_EQ(thisRun.find("Restarting Zoiklings!") != std::string::npos, !input) << thisRun;
    if (input) break;  // the log is closed once the program is to end
  }
}

// A file from which no Zoikling can be read gives a new population, as no file does.
TEST_F(ZoikWindowEnd, NothingReadableMakesANewPopulation) {
  for (const char* text : {"", "x", "0\n4\n", "1\n4\n1\n0\n"}) {
    SCOPED_TRACE(text);
    std::ofstream(dir() / "Zoikling.dat") << text;
    auto* window = new Window;
    EXPECT_EQ(numZoiks, 99 * 49 / 500);
    window->EndedByInput = true;
    delete window;
    ZoikStat = crt::fopen("ZoikStat.dat", "a");
  }
}

}  // namespace
