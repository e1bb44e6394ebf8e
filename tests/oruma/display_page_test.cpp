// The display page's texts of a mode, and of a mode that needs a restart.

#include <cstdlib>

#include "config/config.h"
#include "layer/display_modes.h"
#include "oruma_fixture.h"

namespace {

// Pins the screen to 800x600 through SAVERS_SCREEN, so that the tests can describe hand-built
// modes against a known screen.
class DisplayPage : public OrumaTest {
 protected:
  void SetUp() override {
    OrumaTest::SetUp();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SAVERS_SCREEN", "800x600", 1);
    // Comes after the variables are set, so that mode state left by an earlier test does not
    // outlast the change.
    layer::sys::ResetDisplayModesForTesting();
  }
  void TearDown() override {
    unsetenv("SAVERS_SCREEN");
    unsetenv("SAVERS_PLATFORM");
    layer::sys::ResetDisplayModesForTesting();
    OrumaTest::TearDown();
  }
  static DEVMODEA Mode(DWORD fields, DWORD bits, DWORD width, DWORD height, DWORD hz) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = fields;
    mode.dmBitsPerPel = bits;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmDisplayFrequency = hz;
    return mode;
  }
  static std::string Describe(const DEVMODEA& mode) {
    char text[128];
    DescribeMode(text, sizeof text, &mode);
    return text;
  }
};

constexpr DWORD All = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;

TEST_F(DisplayPage, ModesAreDescribedByTheirValidMembers) {
  struct Case {
    DEVMODEA mode;
    const char* text;
  };
  // The flags in dmFields decide what is printed, not the values: the fourth mode holds 8 bits and
  // 60 Hz but shows just its size, and the fifth, lacking DM_PELSHEIGHT, shows no size. A
  // frequency of 0 or 1 reads as default.
  const Case cases[] = {
      {Mode(All, 32, 800, 600, 60), "4294967295 Colors at 800x600 60Hz"},
      {Mode(All, 32, 800, 600, 1), "4294967295 Colors at 800x600 Default Hz"},
      {Mode(All, 32, 800, 600, 0), "4294967295 Colors at 800x600 Default Hz"},
      {Mode(DM_PELSWIDTH | DM_PELSHEIGHT, 8, 640, 480, 60), " 640x480"},
      {Mode(DM_BITSPERPEL | DM_PELSWIDTH, 16, 640, 480, 60), "65536 Colors at"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(c.mode), c.text);
  EXPECT_EQ(ColourCount(8), 256u);
  // 2 to the power 32 does not fit in 32 bits, so the expected count is one less.
  EXPECT_EQ(ColourCount(32), 4294967295u);
}

TEST_F(DisplayPage, AModeThatNeedsARestartSaysSo) {
  // On the first platform a change of colour depth needs a restart.
  setenv("SAVERS_PLATFORM", "1", 1);
  EXPECT_EQ(Describe(Mode(All, 8, 640, 480, 60)), "256 Colors at 640x480 60Hz  [Restart Required]");
  // Both modes differ from 800x600 in size, so size alone does not bring the mark.
  EXPECT_EQ(Describe(Mode(All, 32, 640, 480, 60)), "4294967295 Colors at 640x480 60Hz");
}

}  // namespace
