// Oruma's registered resources: the description the Display control panel lists, and every
// icon its windows name (the saver window class and the setup wizard: 100; the configuration
// sheet: 102; its pages: 103 to 107).

#include "layer/resources.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "layer/dialog_templates.h"
#include "resources/resources.h"
#include "win/commctrl.h"
#include "win/dialog.h"
#include "win/system.h"
#include "win/user.h"

namespace {

class OrumaResources : public ::testing::Test {
 protected:
  void SetUp() override { RegisterOrumaResources(); }
  void TearDown() override { layer::resources::ClearForTesting(); }
  HINSTANCE instance = GetModuleHandleA(nullptr);
};

TEST_F(OrumaResources, StringOneIsTheSaversDescription) {
  char text[64] = {};
  EXPECT_EQ(LoadStringA(instance, 1, text, sizeof text), 13);
  EXPECT_STREQ(text, "Kelv Orumatic");
}

TEST_F(OrumaResources, EveryIconTheWindowsNameLoadsAndEachIsItsOwn) {
  std::set<HICON> seen;
  constexpr WORD Ids[] = {100, 102, 103, 104, 105, 106, 107};
  for (WORD id : Ids) {
    const HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(id));
    ASSERT_NE(icon, nullptr) << "icon " << id;
    EXPECT_TRUE(seen.insert(icon).second) << "icon " << id;
  }
  EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCEA(101)), nullptr);
}

// Every page of the configuration places its controls where its template says: each control
// with an id sits within 2 pixels of its rectangle in dialog units, mapped by the page's font.
// A combo box's template height is its dropped list's: only its top, left and width count.
TEST_F(OrumaResources, EveryPageControlSitsAtItsTemplateRectangle) {
  const char* const pages[] = {"DLGBEZIER", "DLGCYCLIC",  "DLGPATTERN", "DLGPLASMA", "DLGPOLY",
                               "DLGSPHERE", "DLGSTAIN",   "DLGSTAR",    "DLGVORTEX", "DLGEFFECT",
                               "DLGRANDOM", "DLGPALETTE", "DLGSOUND",   "DLGMAIN",   "DLGVIDEO"};
  // The pages are child dialogs, as in the sheet.
  InitCommonControls();
  HWND sheet = CreateWindowExA(0, "STATIC", "Sheet", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(sheet, nullptr);
  for (const char* name : pages) {
    SCOPED_TRACE(name);
    const auto stored = layer::resources::FindDialog(layer::resources::Name(name));
    ASSERT_NE(stored, nullptr);
    HWND page = CreateDialogParamA(
        nullptr, name, sheet, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(page, nullptr);
    int checked = 0;
    for (const auto& item : stored->items) {
      if (item.id <= 0 || item.id == 0xFFFF) continue;
      HWND control = GetDlgItem(page, item.id);
      ASSERT_NE(control, nullptr) << item.id;
      RECT want{item.x, item.y, item.x + item.cx, item.y + item.cy};
      ASSERT_TRUE(MapDialogRect(page, &want));
      RECT got{};
      GetWindowRect(control, &got);
      POINT corner{got.left, got.top};
      ScreenToClient(page, &corner);
      const int width = got.right - got.left, height = got.bottom - got.top;
      EXPECT_NEAR(corner.x, want.left, 2) << item.className << " " << item.id;
      EXPECT_NEAR(corner.y, want.top, 2) << item.className << " " << item.id;
      EXPECT_NEAR(width, want.right - want.left, 2) << item.className << " " << item.id;
      if (item.className != "COMBOBOX") {
        EXPECT_NEAR(height, want.bottom - want.top, 2) << item.className << " " << item.id;
      }
      ++checked;
    }
    EXPECT_GT(checked, 0);
    DestroyWindow(page);
  }
  DestroyWindow(sheet);
}

}  // namespace
