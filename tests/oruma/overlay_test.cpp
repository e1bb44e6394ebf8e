// The text boxes on a palette window: where they stand, how long, that the modules draw
// around them, and when they are not shown at all.

#include "runtime/overlay.h"

#include <algorithm>
#include <cstring>

#include "layer/host.h"
#include "modules/modules.h"
#include "modules/random.h"
#include "oruma_fixture.h"
#include "runtime/saver.h"
#include "win/gdi.h"
#include "win/system.h"
#include "win/thread.h"

namespace {

DWORD Now = 50000;
constexpr std::uint32_t FaceGrey = 0xC0C0C0;
DWORD FakeClock() { return Now; }

class OverlayTest : public OrumaTest {
 protected:
  void SetUp() override {
    OrumaTest::SetUp();
    static const bool registered = [] {
      WNDCLASSA cls{};
      cls.lpfnWndProc = DefWindowProcA;
      cls.lpszClassName = "OverlayTest";
      return RegisterClassA(&cls) != 0;
    }();
    ASSERT_TRUE(registered);
    layer::host::UsePaletteDisplay();
    Now = 50000;
    OverlayClock = FakeClock;
    ShowInfo = 0;
    ShowName = 0;
    CurrentSetName[0] = '\0';
  }
  void TearDown() override {
    if (dc != nullptr) ReleaseDC(hwnd, dc);
    if (hwnd != nullptr) DestroyWindow(hwnd);
    layer::host::SetDisplayKind(layer::gfx::DisplayKind::TrueColor);
    OverlayClock = GetTickCount;
    OrumaTest::TearDown();
  }

  // A saver window of this client size, its DC, and the overlay on them.
  void Open(int width, int height) {
    hwnd = CreateWindowExA(0, "OverlayTest", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(hwnd, nullptr);
    dc = GetDC(hwnd);
    w = width;
    h = height;
    ModuleFills(RGB(0, 0, 0));
    InitOverlay(dc, hwnd);
  }
  // What a module does: fill everything it may.
  void ModuleFills(COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT all{0, 0, w, h};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  COLORREF At(int x, int y) { return GetPixel(dc, x, y) & 0xFFFFFF; }
  // The number of pixels of the rectangle that are not black.
  int Lit(const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) != 0;
    return n;
  }
  // The number of pixels of the rectangle that show this colour, as the display stores them.
  int Showing(const RECT& r, std::uint32_t rgb) {
    const auto snap = layer::gfx::TakeSnapshot(*layer::host::DisplayOf(hwnd));
    int n = 0;
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, snap.height); ++y)
      for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, snap.width); ++x)
        n += snap.colours[snap.pixels[static_cast<std::size_t>(y) * snap.width + x]] == rgb;
    return n;
  }
  // A box stands there: its framed face (the button face grey) covers most of the rectangle,
  // the rest is its edges and text.
  bool BoxAt(const RECT& r) { return Showing(r, FaceGrey) > Area(r) / 2 && Showing(r, FaceGrey) < Area(r); }
  bool BlackAt(const RECT& r) { return Showing(r, 0) == Area(r); }
  static int Area(const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); }
  SIZE Extent(const char* text) {
    SIZE s{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &s);
    return s;
  }
  void Analyser(std::int32_t serial, const char* line1, const char* line2, const char* line3) {
    SharedSoundBlock* b = SettingsBlock();
    Set(b, analyserRunning, 1);
    SetText(b, infoLine1, line1);
    SetText(b, infoLine2, line2);
    SetText(b, infoLine3, line3);
    Set(b, infoSerial, serial);
  }

  HWND hwnd = nullptr;
  HDC dc = nullptr;
  int w = 0, h = 0;
};

// A static colour of the palette display, unlike any of the boxes' colours.
constexpr COLORREF Paint = RGB(0, 0, 255);

TEST_F(OverlayTest, TheNameBoxStandsCentredAtTheTopFor2144Milliseconds) {
  Open(640, 480);
  ShowName = 1;
  std::strcpy(CurrentSetName, "[D] Bezier");
  NameBoxStep();
  const SIZE s = Extent("[D] Bezier");
  const int half = s.cx / 2 + 29;
  EXPECT_EQ(NameRect.left, 320 - half);
  EXPECT_EQ(NameRect.right, 320 + half);
  EXPECT_EQ(NameRect.top, 0);
  EXPECT_EQ(NameRect.bottom, s.cy + 44);
  EXPECT_EQ(NameHideTime, Now + 2144);
  EXPECT_TRUE(BoxAt(NameRect));  // a framed grey face with its text
  EXPECT_EQ(At(NameRect.left - 1, 5), 0u);
  EXPECT_EQ(At(320, NameRect.bottom), 0u);

  Now += 2144;
  NameBoxStep();
  EXPECT_TRUE(BoxAt(NameRect));
  Now += 1;
  NameBoxStep();
  EXPECT_EQ(NameHideTime, BoxHidden);
  EXPECT_TRUE(BlackAt(NameRect));  // painted black
  // Not again for the same name.
  Now += 100000;
  NameBoxStep();
  EXPECT_TRUE(BlackAt(NameRect));
}

TEST_F(OverlayTest, ModulesDrawAroundAShownBoxAndOverItOnceItIsGone) {
  Open(640, 480);
  ShowName = 1;
  std::strcpy(CurrentSetName, "Evening");
  NameBoxStep();
  const RECT box = NameRect;
  const COLORREF face = At(box.left + 3, box.top + 3);
  ModuleFills(Paint);
  EXPECT_EQ(At(box.left + 3, box.top + 3), face);
  EXPECT_EQ(At(box.left - 1, box.top + 3), Paint);
  EXPECT_EQ(At(box.left + 3, box.bottom), Paint);
  // A module that sets a clipping region of its own keeps off the box through the overlay.
  HRGN all = CreateRectRgn(0, 0, 640, 480);
  SelectClipRgn(dc, all);
  DeleteObject(all);
  ExcludeOverlayRects();
  ModuleFills(RGB(255, 0, 0));
  EXPECT_EQ(At(box.left + 3, box.top + 3), face);
  EXPECT_EQ(At(box.left - 1, box.top + 3), RGB(255, 0, 0));

  Now += 3000;
  NameBoxStep();
  ModuleFills(Paint);
  EXPECT_EQ(At(box.left + 3, box.top + 3), Paint);
}

TEST_F(OverlayTest, ANewSetNameReplacesTheBoxAtOnce) {
  Open(640, 480);
  ShowName = 1;
  std::strcpy(CurrentSetName, "A rather long name of a saved set");
  NameBoxStep();
  const RECT wide = NameRect;
  Now += 500;
  std::strcpy(CurrentSetName, "Short");
  NameBoxStep();
  EXPECT_LT(NameRect.right - NameRect.left, wide.right - wide.left);
  EXPECT_EQ(NameHideTime, Now + 2144);
  EXPECT_TRUE(BoxAt(NameRect));
  EXPECT_EQ(At(wide.left + 2, wide.top + 2), 0u);  // the old box's edge is black again
  // Both the new box's area is kept from the modules and nothing of the old one.
  ModuleFills(Paint);
  EXPECT_EQ(At(wide.left + 2, wide.top + 2), Paint);
  EXPECT_NE(At(NameRect.left + 2, NameRect.top + 2), Paint);
}

TEST_F(OverlayTest, TheNameBoxFollowsEachSetTheRandomModuleLoads) {
  Open(640, 480);
  LoadModules();
  RegDeleteTreeA(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Oruma\\Saved");
  for (const char* set : {"Dawn", "Midnight Blue"}) WriteNumberAt(ModulePath(set, "Stain"), "Control9", 4, 1);
  ModuleRecord* random = &ModuleTable[RandomModule];
  for (ModuleRecord& r : ModuleTable) {
    r.dc = dc;
    r.width = 640;
    r.height = 480;
  }
  random->value[0] = 1;  // saved sets
  random->value[4] = 0;
  std::memset(ModuleActive, 0, sizeof ModuleActive);
  ModuleActive[RandomModule] = 1;
  ShowName = 1;
  SetCountGuess = 1000;
  std::string last;
  int shown = 0;
  for (int n = 0; n < 12; ++n) {
    SwitchSelection(random);
    NameBoxStep();
    const std::string name = CurrentSetName;
    ASSERT_TRUE(name == "Dawn" || name == "Midnight Blue");
    const SIZE s = Extent(CurrentSetName);
    if (name != last) {
      ++shown;
      EXPECT_EQ(NameRect.right - NameRect.left, 2 * (s.cx / 2 + 29)) << name;
      EXPECT_EQ(NameHideTime, Now + 2144);
    }
    last = name;
    Now += 100;
  }
  EXPECT_GE(shown, 2);
  EXPECT_EQ(ShowName, 1);
  RandomDestroy(random);
  for (ModuleRecord& r : ModuleTable) r.dc = nullptr;
}

TEST_F(OverlayTest, TheInfoBoxShowsTheAnalysersThreeLinesAtTheBottomLeft) {
  Open(640, 480);
  ShowInfo = 1;
  Analyser(7, "Some Artist", "A Much Longer Album Title Here", "Track 3");
  InfoBoxStep();
  const SIZE s1 = Extent("Some Artist"), s2 = Extent("A Much Longer Album Title Here");
  ASSERT_GT(s2.cx, s1.cx);
  const int boxHeight = 3 * s1.cy + 44;
  EXPECT_EQ(InfoRect.left, 0);
  EXPECT_EQ(InfoRect.right, s2.cx + 58);
  EXPECT_EQ(InfoRect.top, 480 - boxHeight);
  EXPECT_EQ(InfoRect.bottom, 480);
  EXPECT_EQ(InfoHideTime, Now + 4332);
  EXPECT_TRUE(BoxAt(InfoRect));

  // Shown once per serial: the time runs out and the same serial brings nothing back.
  Now += 4333;
  InfoBoxStep();
  EXPECT_EQ(InfoHideTime, BoxHidden);
  EXPECT_TRUE(BlackAt(InfoRect));
  Now += 60000;
  InfoBoxStep();
  EXPECT_TRUE(BlackAt(InfoRect));
  // A new serial shows the new text at once.
  Analyser(8, "Next", "Disc", "Track 1");
  InfoBoxStep();
  EXPECT_EQ(InfoHideTime, Now + 4332);
  EXPECT_TRUE(BoxAt(InfoRect));
}

TEST_F(OverlayTest, NoInfoBoxWithoutARunningAnalyserTheSettingOrAFirstLine) {
  struct Case {
    const char* what;
    int showInfo;
    int running;
    const char* line1;
  } cases[] = {
      {"analyser not running", 1, 0, "Artist"},
      {"ShowInfo off", 0, 1, "Artist"},
      {"empty first line", 1, 1, ""},
  };
  Open(640, 480);
  for (const Case& c : cases) {
    InitOverlay(dc, hwnd);
    ModuleFills(RGB(0, 0, 0));
    ShowInfo = c.showInfo;
    Analyser(3, c.line1, "Album", "Track");
    Set(SettingsBlock(), analyserRunning, c.running);
    InfoBoxStep();
    EXPECT_EQ(InfoHideTime, BoxHidden) << c.what;
    EXPECT_TRUE(BlackAt(RECT{0, 300, 400, 480})) << c.what;
    // Nothing is kept from the modules either.
    ModuleFills(Paint);
    EXPECT_EQ(At(5, 475), Paint) << c.what;
  }
}

TEST_F(OverlayTest, NothingIsShownInAWindowTooSmallForABox) {
  // The control panel's preview.
  Open(152, 112);
  ShowName = 1;
  ShowInfo = 1;
  std::strcpy(CurrentSetName, "[R] Saved Sound Settings");
  Analyser(1, "Artist", "Album", "Track");
  InfoBoxStep();
  NameBoxStep();
  EXPECT_EQ(InfoHideTime, BoxHidden);
  EXPECT_EQ(NameHideTime, BoxHidden);
  EXPECT_TRUE(BlackAt(RECT{0, 0, 152, 112}));
  ModuleFills(Paint);
  EXPECT_EQ(Lit(RECT{0, 0, 152, 112}), 152 * 112);
}

TEST_F(OverlayTest, TheSizeRulesOfTheBoxes) {
  // The information box needs a bottom beyond 100 and 80 pixels to spare at its right; the
  // name box a left edge beyond x = 100.
  Open(640, 480);
  const SIZE line = Extent("Artist");
  const int boxWidth = line.cx + 58;
  const SIZE name = Extent("Name");
  const int nameHalf = name.cx / 2 + 29;
  struct Case {
    int width, height;
    bool info, name;
  } cases[] = {
      {boxWidth + 81, 101, true, 2 * (101 + nameHalf) <= boxWidth + 81},
      {boxWidth + 80, 300, false, 2 * (101 + nameHalf) <= boxWidth + 80},
      {640, 100, false, true},
      {2 * (100 + nameHalf), 300, true, false},
      {2 * (101 + nameHalf), 300, true, true},
  };
  ReleaseDC(hwnd, dc);
  DestroyWindow(hwnd);
  hwnd = nullptr;
  dc = nullptr;
  for (const Case& c : cases) {
    Open(c.width, c.height);
    ShowName = 1;
    ShowInfo = 1;
    std::strcpy(CurrentSetName, "Name");
    Analyser(1, "Artist", "", "");
    InfoBoxStep();
    NameBoxStep();
    EXPECT_EQ(InfoHideTime != BoxHidden, c.info) << c.width << "x" << c.height;
    EXPECT_EQ(NameHideTime != BoxHidden, c.name) << c.width << "x" << c.height;
    ReleaseDC(hwnd, dc);
    DestroyWindow(hwnd);
    hwnd = nullptr;
    dc = nullptr;
  }
}

TEST_F(OverlayTest, ARunOfTheRenderThreadShowsTheNameOfEachSetTheRandomModuleLoads) {
  Open(640, 480);
  LoadModules();
  // The active set: the Random module loading a saved set every second, with the name box.
  const std::string set = "Name Box Run";
  for (const auto& [value, number] : {std::pair{"Control0", 1}, {"Control1", 1}, {"Control2", 1}, {"Control9", 1}})
    WriteNumberAt(ModulePath(set, "Random"), value, 4, number);
  WriteNumberAt(SetPath(set), "ShowName", 4, 1);
  WriteNumberAt(SetPath(set), "Priority", 4, 0x20);  // the test process keeps its priority
  WriteSaverValue("Active", set.c_str());
  setenv("SAVERS_UNPACED", "1", 1);
  // The boxes' clock stands still, so the box of the set loaded last is still up at the end.
  DestroyPaletteAnimator(Palette);
  Palette = nullptr;
  // Runs of the thread until one has seen the Random module load a set: a busy machine may need
  // more than one. The thread's names are read only once it has ended.
  CurrentSetName[0] = '\0';
  for (int round = 0; round < 10 && std::string(CurrentSetName).rfind("[D] ", 0) != 0; ++round) {
    HANDLE thread = CreateThread(nullptr, 0, RenderThreadMain, hwnd, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    for (int n = 0; n < 1000 && !Running; ++n) Sleep(10);
    Sleep(2500);
    Running = 0;
    ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    CloseHandle(thread);
  }
  unsetenv("SAVERS_UNPACED");
  Palette = CreatePaletteAnimator(nullptr);

  EXPECT_EQ(std::string(CurrentSetName).rfind("[D] ", 0), 0u) << CurrentSetName;
  EXPECT_EQ(ShowName, 1);
  ASSERT_NE(NameHideTime, BoxHidden);
  const SIZE s = Extent(CurrentSetName);
  EXPECT_EQ(NameRect.left, 320 - (s.cx / 2 + 29));
  EXPECT_EQ(NameRect.bottom, s.cy + 44);
  EXPECT_TRUE(BoxAt(NameRect));
}

}  // namespace
