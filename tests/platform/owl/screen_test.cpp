// The screen of the class library: what a full-screen window covers, and the desktop painted
// back over it.

#include <gtest/gtest.h>

#include <cstdlib>

#include "layer/host.h"
#include "owl/dc.h"

namespace {

constexpr int kWidth = 48, kHeight = 36;

class Screen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A small screen with the generated desktop picture, before anything asks for either.
    setenv("SAVERS_SCREEN", "48x36", 1);
    unsetenv("SAVERS_DESKTOP");
    static char name[] = "owl_tests";
    static char* argv[] = {name, nullptr};
    layer::host::Init(1, argv);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "OwlScreenTest";
    RegisterClassA(&wc);
  }

  // Pixels of the screen that differ from the desktop picture.
  static int DifferFromDesktop() {
    const layer::host::Picture& desktop = layer::host::DesktopPicture();
    TWindowDC screen(nullptr);
    int differ = 0;
    for (int y = 0; y < desktop.height; ++y) {
      for (int x = 0; x < desktop.width; ++x) {
        const std::uint32_t rgb = desktop.pixels[static_cast<size_t>(y) * desktop.width + x];
        const COLORREF expected = RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
        differ += ::GetPixel(screen, x, y) != expected;
      }
    }
    return differ;
  }
};

TEST_F(Screen, RestoreDesktopPaintsTheDesktopOverWhatWasDrawn) {
  const layer::host::Picture& desktop = layer::host::DesktopPicture();
  ASSERT_EQ(desktop.width, kWidth);
  ASSERT_EQ(desktop.height, kHeight);
  ASSERT_EQ(DifferFromDesktop(), 0) << "the screen starts as the desktop picture";

  // Something drawn on the uncovered screen is there for the covering window to show.
  {
    TWindowDC screen(nullptr);
    PatBlt(screen, 4, 4, 10, 8, WHITENESS);
  }
  ASSERT_EQ(DifferFromDesktop(), 10 * 8);
  HWND window = CreateWindowA("OwlScreenTest", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  layer::host::SetSaverWindow(window);
  {
    HDC dc = GetDC(window);
    EXPECT_EQ(::GetPixel(dc, 4, 4), RGB(255, 255, 255));
    EXPECT_EQ(::GetPixel(dc, 13, 11), RGB(255, 255, 255));
    ReleaseDC(window, dc);
  }

  // The screen is the covering window now; the restore paints the desktop picture over it whole.
  RestoreDesktop();
  EXPECT_EQ(DifferFromDesktop(), 0);
  HDC dc = GetDC(window);
  EXPECT_NE(::GetPixel(dc, 4, 4), RGB(255, 255, 255));
  ReleaseDC(window, dc);
  DestroyWindow(window);
}

}  // namespace
