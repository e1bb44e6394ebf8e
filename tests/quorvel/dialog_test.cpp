// The settings dialog and the Start New dialog, driven as a user would, headless.

#include "win/dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "isaac.h"
#include "json_log.h"
#include "layer/automation.h"
#include "quorvel_data.h"
#include "resource.h"
#include "saver.h"
#include "settings.h"
#include "test_root.h"
#include "win/files.h"
#include "win/profile.h"

namespace {

// Sends the settings and Start New dialogs the messages a user's actions would cause, then checks
// the controls, the profile file, the log of message boxes and the pending seed. The dialogs are
// created modeless, so a test can look at them between two messages and destroys them itself if
// they are still there. Values go in and out of the profile through Set and Get. A test that needs
// scripted answers sets SAVERS_ANSWERS and resets the automation again before it opens its dialog.
class Dialogs : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    log_ = dir() / "ui.log";
    setenv("SAVERS_UI_LOG", log_.c_str(), 1);
    layer::automation::ResetForTesting();
    RegisterQuorvelResources();
  }
  void TearDown() override {
    unsetenv("SAVERS_UI_LOG");
    unsetenv("SAVERS_ANSWERS");
    FreshRoot::TearDown();
  }
  static void Set(const char* key, const char* value) { WritePrivateProfileStringA(kIniSection, key, value, kIniFile); }
  // The default -999 tells a key that is missing from a stored 0 or -1.
  static int Get(const char* key) { return static_cast<int>(GetPrivateProfileIntA(kIniSection, key, -999, kIniFile)); }
  static LRESULT Selected(HWND dlg, int id) { return SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0); }
  support::JsonLog Log() const { return support::JsonLog::Read(log_); }
  std::filesystem::path log_;
};

TEST_F(Dialogs, SettingsShowTheFileAndOkWritesTheControlsBack) {
  Set("chance", "-1");   // read as 41, which no entry matches
  Set("friction", "7");  // 0.007, no entry either
  Set("asexual", "1");
  Set("startNew", "0");
  Set("sound", "0");
  Set("lifeSpan", "0");
  HWND dlg = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, SettingsDialogProc, 0);
  ASSERT_NE(dlg, nullptr);
  char caption[64] = "";
  GetWindowTextA(dlg, caption, sizeof caption);
  EXPECT_STREQ(caption, "Quorvel 3.0 Settings");
  // A value that matches no entry shows as the first one.
  EXPECT_EQ(Selected(dlg, IDC_CHANCE), 0);
  EXPECT_EQ(Selected(dlg, IDC_FRICTION), 0);
  EXPECT_EQ(Selected(dlg, IDC_LIFESPAN), 5);    // "Immortal"
  EXPECT_EQ(Selected(dlg, IDC_POPULATION), 4);  // "Twenty"
  // Two boxes state the opposite of their key: startNew 0 checks "keep", and sound 0 checks "no
  // sound".
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_KEEPPOP), static_cast<UINT>(BST_CHECKED));
  // The key's name misleads: asexual 1 selects the sexual button, while the asexual button is
  // stored as 2, as checked after OK.
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_SEXUAL), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_NOSOUND), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_MOUSE), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_REGENTIME, CB_GETCOUNT, 0, 0), 7);

  // CB_SETCURSEL sends the dialog no change notice, so OK has to read the lists themselves.
  SendDlgItemMessageA(dlg, IDC_POPULATION, CB_SETCURSEL, 7, 0);  // "Forty"
  SendDlgItemMessageA(dlg, IDC_FRICTION, CB_SETCURSEL, 4, 0);    // "Rigid"
  CheckDlgButton(dlg, IDC_MOUSE, BST_UNCHECKED);
  CheckDlgButton(dlg, IDC_THREECOLOR, BST_CHECKED);
  CheckRadioButton(dlg, IDC_ASEXUAL, IDC_BOTH, IDC_ASEXUAL);
  SendMessageA(dlg, WM_COMMAND, IDOK, 0);
  // The unmatched -1 is not kept: OK writes the value of the entry that was shown.
  EXPECT_EQ(Get("chance"), 0);
  EXPECT_EQ(Get("population"), 40);
  // Stored in thousandths, so 50 stands for 0.050.
  EXPECT_EQ(Get("friction"), 50);
  EXPECT_EQ(Get("mouse"), 0);
  EXPECT_EQ(Get("threeColor"), 1);
  EXPECT_EQ(Get("asexual"), 2);
  EXPECT_EQ(Get("startNew"), 0);
  EXPECT_EQ(Get("sound"), 0);
  EXPECT_EQ(Get("lifeSpan"), 0);
  if (IsWindow(dlg)) DestroyWindow(dlg);
}

TEST_F(Dialogs, CancelWritesNothing) {
  HWND dlg = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, SettingsDialogProc, 0);
  ASSERT_NE(dlg, nullptr);
  // Changes a control first, so that a Cancel which saved would leave a trace in the file.
  SendDlgItemMessageA(dlg, IDC_POPULATION, CB_SETCURSEL, 0, 0);
  SendMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(Get("population"), -999);
  if (IsWindow(dlg)) DestroyWindow(dlg);
}

TEST_F(Dialogs, ErasingTwiceReportsTheSecondTimeThatItIsGone) {
  setenv("SAVERS_ANSWERS", "ok,ok", 1);
  layer::automation::ResetForTesting();
  HWND dlg = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, SettingsDialogProc, 0);
  ASSERT_NE(dlg, nullptr);
  HANDLE file = CreateFileA(PopulationFilePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The file was opened without sharing, so it could not be deleted while this handle is open.
  CloseHandle(file);
  SendMessageA(dlg, WM_COMMAND, IDC_ERASE, 0);
  SendMessageA(dlg, WM_COMMAND, IDC_ERASE, 0);
  const support::JsonLog log = Log();
  // The place of the first message box saying `text`, or -1.
  const auto box = [&](const std::string& text) {
    for (std::size_t i = 0; i < log.size(); ++i)
      if (support::Matches(log[i], "messagebox", {}) && support::Text(log[i], "text").find(text) != std::string::npos)
        return static_cast<int>(i);
    return -1;
  };
  const int erased = box("The current population has been erased.");
  const int already = box("Population already erased.");
  ASSERT_GE(erased, 0) << log.text();
  ASSERT_GE(already, 0) << log.text();
  EXPECT_LT(erased, already);
  EXPECT_TRUE(IsWindow(dlg));  // the dialog stays open
  DestroyWindow(dlg);
}

TEST_F(Dialogs, StartNewShowsTheSeedAndTakesTheOneTyped) {
  // A known seed makes the text the dialog shows predictable.
  RandomSeed(987654);
  HWND dlg = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_STARTNEW), nullptr, StartNewDialogProc, 0);
  ASSERT_NE(dlg, nullptr);
  char text[32] = "";
  GetDlgItemTextA(dlg, IDC_SEED, text, sizeof text);
  EXPECT_STREQ(text, "987654");
  SetDlgItemTextA(dlg, IDC_SEED, "4242");
  SendMessageA(dlg, WM_COMMAND, IDC_SEEDSTART, 0);
  EXPECT_EQ(PendingSeed, 4242u);
  if (IsWindow(dlg)) DestroyWindow(dlg);
}

}  // namespace
