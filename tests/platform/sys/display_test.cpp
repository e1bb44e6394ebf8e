/*
 * Lists, tries, applies and stores display modes through EnumDisplaySettingsA and
 * ChangeDisplaySettingsA. The Record helpers build requests, and Enum turns an answer into a Mode
 * that can be compared and printed. The mode list, the current mode and the change listener are
 * state of the whole process, so the fixture resets them around each test. The last case takes its
 * modes from an Xvfb server and is skipped where that cannot start.
 */
#include "win/display.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "layer/display_modes.h"
#include "test_root.h"
#include "win/registry.h"
#include "xvfb.h"

namespace {

// The order is depth, width, height, frequency: {8, 640, 480, 60} is 640x480 in 8 bits and prints
// as 640x480x8@60. Equality covers the frequency too.
struct Mode {
  DWORD bits, width, height, frequency;
  bool operator==(const Mode&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Mode& m) {
  return out << m.width << "x" << m.height << "x" << m.bits << "@" << m.frequency;
}

DEVMODEA Record() {
  DEVMODEA dm{};
  dm.dmSize = sizeof(DEVMODEA);
  dm.dmDriverExtra = 0;
  return dm;
}

DEVMODEA Record(const Mode& m) {
  DEVMODEA dm = Record();
  dm.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  dm.dmBitsPerPel = m.bits;
  dm.dmPelsWidth = m.width;
  dm.dmPelsHeight = m.height;
  dm.dmDisplayFrequency = m.frequency;
  return dm;
}

// Gives nullopt for a refused index, which is what ends the loop in AllModes. The field and size
// checks sit here so that each mode a test reads is checked as well.
std::optional<Mode> Enum(DWORD index) {
  DEVMODEA dm = Record();
  if (!EnumDisplaySettingsA(nullptr, index, &dm)) return std::nullopt;
  EXPECT_EQ(dm.dmFields & (DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY),
            DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY);
  EXPECT_EQ(dm.dmSize, sizeof(DEVMODEA));
  return Mode{dm.dmBitsPerPel, dm.dmPelsWidth, dm.dmPelsHeight, dm.dmDisplayFrequency};
}

std::vector<Mode> AllModes() {
  std::vector<Mode> modes;
  for (DWORD i = 0; auto m = Enum(i); ++i) modes.push_back(*m);
  return modes;
}

// A failed read becomes the all-zero Mode, which then fails the caller's comparison.
Mode Current() { return Enum(ENUM_CURRENT_SETTINGS).value_or(Mode{}); }

class DisplayModes : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    layer::sys::ResetDisplayModesForTesting();
  }
  void TearDown() override {
    unsetenv("SAVERS_SCREEN");
    unsetenv("SAVERS_PLATFORM");
    // The listener can hold references to locals of the finished test, so it goes before the reset
    // and before a later change could call it.
    layer::sys::SetDisplayChangeListener(nullptr);
    layer::sys::ResetDisplayModesForTesting();
    FreshRoot::TearDown();
  }
};

TEST_F(DisplayModes, HeadlessListFollowsTheScreenSize) {
  setenv("SAVERS_SCREEN", "1280x1024", 1);
  const auto modes = AllModes();
  // Three depths times four sizes: 640x480, 800x600, 1024x768 and the screen's own 1280x1024.
  // Sizes vary fastest, so index 3 is the last 8-bit entry.
  ASSERT_EQ(modes.size(), 12u);
  EXPECT_EQ(modes.front(), (Mode{8, 640, 480, 60}));
  EXPECT_EQ(modes[3], (Mode{8, 1280, 1024, 60}));
  EXPECT_EQ(modes.back(), (Mode{32, 1280, 1024, 60}));
  EXPECT_EQ(Current(), (Mode{32, 1280, 1024, 60}));

  layer::sys::ResetDisplayModesForTesting();
  setenv("SAVERS_SCREEN", "1024x768", 1);
  EXPECT_EQ(AllModes().size(), 9u);  // a listed size is not listed twice
}

TEST_F(DisplayModes, TestChangesNothingAndRefusesUnknownModes) {
  const Mode before = Current();
  EXPECT_EQ(ChangeDisplaySettingsA(nullptr, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
  DEVMODEA dm = Record({8, 800, 600, 60});
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(Current(), before);
  // No list holds 801x600, so it is refused both as a trial and as a real change; the last line of
  // the test confirms that the current mode did not move.
  dm = Record({8, 801, 600, 60});
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_TEST), DISP_CHANGE_BADMODE);
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, 0), DISP_CHANGE_BADMODE);
  dm = Record({8, 800, 600, 1});  // "default" frequency
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
  // The mode itself was just accepted, so this refusal comes from the flags.
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, 0x100), DISP_CHANGE_BADFLAGS);
  dm.dmSize = 64;
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_TEST), DISP_CHANGE_BADPARAM);
  EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 0, &dm));
  DEVMODEA ok = Record();
  EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY7", 0, &ok));
  EXPECT_TRUE(EnumDisplaySettingsA("\\\\.\\DISPLAY1", 0, &ok));
  EXPECT_EQ(Current(), before);
}

TEST_F(DisplayModes, AChangeIsRecordedAndTheStoredDefaultComesBack) {
  std::vector<Mode> told;
  // The listener hears depth, width and height but no frequency, so the recorded modes carry 0
  // there.
  layer::sys::SetDisplayChangeListener([&](DWORD b, DWORD w, DWORD h) { told.push_back({b, w, h, 0}); });
  const Mode start = Current();

  DEVMODEA dm = Record({8, 640, 480, 60});
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(Current(), (Mode{8, 640, 480, 60}));
  EXPECT_EQ(Enum(ENUM_REGISTRY_SETTINGS), start);  // not stored
  // A null record without flags returns to the stored default, which the unstored 640x480 change
  // left alone.
  EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(Current(), start);

  dm = Record({16, 800, 600, 60});
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_UPDATEREGISTRY), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(Enum(ENUM_REGISTRY_SETTINGS), (Mode{16, 800, 600, 60}));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Config\\0001\\Display\\Settings", 0, KEY_READ, &key), ERROR_SUCCESS);
  char text[16] = {};
  DWORD type = 0, size = sizeof text;
  EXPECT_EQ(RegQueryValueExA(key, "Resolution", nullptr, &type, reinterpret_cast<LPBYTE>(text), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_STREQ(text, "800,600");
  RegCloseKey(key);

  // The stored default is now 800x600 in 16 bits, so the null record leads back to that and not to
  // the mode the test began with.
  dm = Record({32, 1024, 768, 60});
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(Current(), (Mode{16, 800, 600, 60}));

  ASSERT_GE(told.size(), 3u);
  EXPECT_EQ(told.front(), (Mode{8, 640, 480, 0}));
  EXPECT_EQ(told.back(), (Mode{16, 800, 600, 0}));
}

// With platform 1 a change of depth asks for a restart: the current mode stays, yet
// CDS_UPDATEREGISTRY still stores the new depth. A change to 800x600 at 32 bits passes, and under
// platform 2 the depth change passes too.
TEST_F(DisplayModes, ColourDepthNeedsARestartOnWindows95) {
  setenv("SAVERS_PLATFORM", "1", 1);
  const Mode start = Current();
  DEVMODEA dm = Record({8, start.width, start.height, 60});
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_TEST), DISP_CHANGE_RESTART);
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_UPDATEREGISTRY), DISP_CHANGE_RESTART);
  EXPECT_EQ(Current(), start);
  EXPECT_EQ(Enum(ENUM_REGISTRY_SETTINGS), (Mode{8, start.width, start.height, 60}));
  dm = Record({32, 800, 600, 60});
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_TEST), DISP_CHANGE_SUCCESSFUL);

  setenv("SAVERS_PLATFORM", "2", 1);
  dm = Record({8, start.width, start.height, 60});
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
}

TEST_F(DisplayModes, UnderXvfbModesComeFromTheServerAndTestChangesNothing) {
  Xvfb xvfb;
  if (!xvfb.Start()) GTEST_SKIP() << "Xvfb is not available";
  setenv("SAVERS_UI_LOG", (dir() / "ui.log").c_str(), 1);  // an automation run: nothing switches for real
  layer::sys::ResetDisplayModesForTesting();
  const auto modes = AllModes();
  ASSERT_FALSE(modes.empty());
  const Mode current = Current();
  EXPECT_EQ(current.width, 1024u);
  EXPECT_EQ(current.height, 768u);
  EXPECT_EQ(current.bits, 32u);
  for (const Mode& m : modes) EXPECT_EQ(m.bits, 32u) << m;

  DEVMODEA dm = Record(modes.back());
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(Current(), current);
  dm = Record({8, 1024, 768, 0});  // the X server's depth is fixed
  EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_TEST), DISP_CHANGE_BADMODE);
  // TearDown does not clear this variable, so the test removes it itself.
  unsetenv("SAVERS_UI_LOG");
}

}  // namespace
