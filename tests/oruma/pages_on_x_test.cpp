// The configuration on a real X server (Xvfb): in the open sheet, every page draws each of its
// controls within 2 pixels of the control's rectangle in dialog units, and every one of the
// fifteen tabs lies inside the tab control. A picture of each page, as the X server shows it,
// is written into the build's pictures/pages folder for a reviewer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config.h"
#include "host/app.h"
#include "layer/dialog_templates.h"
#include "layer/resources.h"
#include "oruma_fixture.h"
#include "resources/resources.h"
#include "ui_test.h"
#include "win/findwindow.h"
#include "win/scrnsave.h"
#include "xvfb.h"

namespace {

namespace fs = std::filesystem;

// The sheet's pages in tab order, by template.
const char* const kPages[] = {"DLGBEZIER", "DLGCYCLIC",  "DLGPATTERN", "DLGPLASMA", "DLGPOLY",
                              "DLGSPHERE", "DLGSTAIN",   "DLGSTAR",    "DLGVORTEX", "DLGEFFECT",
                              "DLGRANDOM", "DLGPALETTE", "DLGSOUND",   "DLGMAIN",   "DLGVIDEO"};

class PagesOnX : public OrumaTest {
 protected:
  void SetUp() override {
    // The toolkit takes its platform once, when it starts: this test must run in a process of
    // its own, as CTest runs every test.
    if (QCoreApplication::instance() != nullptr) GTEST_SKIP() << "the toolkit already runs on another platform";
    if (!xvfb_.Start("1024x768x24")) GTEST_SKIP() << "Xvfb is not available";
    OrumaTest::SetUp();
    RegisterOrumaResources();
    // The configuration makes a palette animator of its own.
    DestroyPaletteAnimator(Palette);
    Palette = nullptr;
  }
  void TearDown() override {
    layer::resources::ClearForTesting();
    OrumaTest::TearDown();
  }

  // Every control of the page with an id, against its template: the widget the toolkit draws,
  // placed in the page's widget.
  void CheckPage(HWND page, const char* name) {
    SCOPED_TRACE(name);
    const auto stored = layer::resources::FindDialog(layer::resources::Name(name));
    ASSERT_NE(stored, nullptr);
    QWidget* pageWidget = ui_test::WidgetOf(page);
    ASSERT_NE(pageWidget, nullptr);
    int checked = 0;
    for (const auto& item : stored->items) {
      if (item.id <= 0 || item.id == 0xFFFF) continue;
      HWND control = GetDlgItem(page, item.id);
      QWidget* widget = ui_test::WidgetOf(control);
      ASSERT_NE(widget, nullptr) << item.id;
      RECT want{item.x, item.y, item.x + item.cx, item.y + item.cy};
      ASSERT_TRUE(MapDialogRect(page, &want));
      const QPoint corner = widget->mapTo(pageWidget, QPoint(0, 0));
      EXPECT_NEAR(corner.x(), want.left, 2) << item.className << " " << item.id;
      EXPECT_NEAR(corner.y(), want.top, 2) << item.className << " " << item.id;
      EXPECT_NEAR(widget->width(), want.right - want.left, 2) << item.className << " " << item.id;
      // A combo box's template height is its dropped list's.
      if (item.className != "COMBOBOX") {
        EXPECT_NEAR(widget->height(), want.bottom - want.top, 2) << item.className << " " << item.id;
      }
      EXPECT_EQ(widget->isVisible(), (item.style & WS_VISIBLE) != 0) << item.className << " " << item.id;
      ++checked;
    }
    EXPECT_GT(checked, 0);
    const fs::path pictures = fs::path(ORUMA_PICTURES_DIR) / "pages";
    fs::create_directories(pictures);
    // As the sheet shows it, on the sheet's background.
    QWidget* sheet = pageWidget->window();
    sheet->grab(QRect(pageWidget->mapTo(sheet, QPoint(0, 0)), pageWidget->size()))
        .save(QString::fromStdString((pictures / (std::string(name) + ".png")).string()));
  }

  void CheckTabs(HWND sheet) {
    HWND tab = PropSheet_GetTabControl(sheet);
    QWidget* tabs = ui_test::WidgetOf(tab);
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(tabs->isVisible());
    ASSERT_EQ(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(std::size(kPages)));
    for (int i = 0; i < static_cast<int>(std::size(kPages)); ++i) {
      RECT r{};
      ASSERT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)));
      EXPECT_TRUE(tabs->rect().contains(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top))) << kPages[i];
    }
  }

  Xvfb xvfb_;
};

TEST_F(PagesOnX, EveryPageDrawsItsControlsAtTheirTemplateRectanglesAndEveryTabShows) {
  layer::host::detail::App();  // on the X server
  // Tick by tick, so that the sheet's own loop paints each page between its choice and its check.
  int step = 0;
  bool done = false;
  QTimer* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [&] {
    HWND sheet = FindWindowA(nullptr, "Oruma v3.0.0");
    if (sheet == nullptr || done) return;
    const int page = step / 2;
    if (page == static_cast<int>(std::size(kPages))) {
      CheckTabs(sheet);
      done = true;
      poll->stop();
      PropSheet_PressButton(sheet, PSBTN_CANCEL);
    } else if (step % 2 == 0) {
      PropSheet_SetCurSel(sheet, nullptr, page);
    } else {
      CheckPage(PropSheet_GetCurrentPageHwnd(sheet), kPages[page]);
    }
    ++step;
  });
  poll->start(50);
  ScreenSaverConfigureDialog(nullptr, WM_INITDIALOG, 0, 0);
  delete poll;
  EXPECT_TRUE(done) << "the sheet did not open, or closed before every page was seen";
}

}  // namespace
