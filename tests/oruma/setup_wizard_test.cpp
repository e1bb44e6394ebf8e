// The setup wizard's first page on its own: the proposed directory and "Browse".

#include <cstdlib>
#include <filesystem>

#include "layer/automation.h"
#include "oruma_fixture.h"
#include "setup/setup.h"
#include "win/dialog.h"
#include "win/prsht.h"
#include "win/registry.h"

namespace {

// Runs the directory page without the wizard around it. The tests open the page, queue an answer
// for the folder dialog, click "Browse" and read back the edit field and the global
// InstallDirectory.
class SetupPageTest : public OrumaTest {
 protected:
  void SetUp() override {
    OrumaTest::SetUp();
    RegisterSetupDialogs();
    // The directory is a global, so a choice made in an earlier test would otherwise show up as
    // this page's proposal.
    InstallDirectory[0] = '\0';
  }
  void TearDown() override {
    // The page goes before its parent, because destroying the parent would destroy the page too
    // and leave page_ naming a dead window.
    if (page_ != nullptr) DestroyWindow(page_);
    if (sheet_ != nullptr) DestroyWindow(sheet_);
    unsetenv("SAVERS_ANSWERS");
    layer::automation::ResetForTesting();
    InstallDirectory[0] = '\0';
    OrumaTest::TearDown();
  }
  void Answer(const char* answers) {
    setenv("SAVERS_ANSWERS", answers, 1);
    // The reset follows the change of the variable, so that a second answer within one test
    // replaces the first.
    layer::automation::ResetForTesting();
  }
  // The page inside a window of its own, as the wizard holds it.
  HWND OpenDirectoryPage() {
    if (sheet_ == nullptr)
      sheet_ = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    PROPSHEETPAGEA sheetPage{};
    sheetPage.lParam = 0;
    // A property sheet passes its page structure in the same way when it creates a page. This one
    // is local, so the page procedure must not keep the pointer after creation.
    page_ = CreateDialogParamA(nullptr, "DLGDIRECTORY", sheet_, SetupPageProc, reinterpret_cast<LPARAM>(&sheetPage));
    return page_;
  }
  std::string Directory() const {
    char text[MAX_PATH] = "";
    GetDlgItemTextA(page_, 1100, text, MAX_PATH);
    return text;
  }
  void ClickBrowse() {
    // SendMessage returns after the click has been handled, so the tests can read the field
    // straight away.
    SendMessageA(page_, WM_COMMAND, MAKEWPARAM(1101, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page_, 1101)));
  }

  HWND sheet_ = nullptr;
  HWND page_ = nullptr;
};

TEST_F(SetupPageTest, ProposesTheStoredDirectoryOrCOruma) {
  ASSERT_NE(OpenDirectoryPage(), nullptr);
  EXPECT_EQ(Directory(), "C:\\Oruma");
  DestroyWindow(page_);

  InstallDirectory[0] = '\0';
  HKEY key;
  // The saver's key has to exist before WriteSaverValue can store the directory in it.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Oruma", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_TRUE(WriteSaverValue("OrumaDir", "D:\\Savers\\Oruma"));
  ASSERT_NE(OpenDirectoryPage(), nullptr);
  EXPECT_EQ(Directory(), "D:\\Savers\\Oruma");
}

// The chosen folder is where Oruma goes, not the directory itself: "\Oruma" is appended. Field and
// global must agree, also after a cancel.
TEST_F(SetupPageTest, BrowseProposesOrumaInTheChosenFolderAndCancelKeepsTheProposal) {
  std::filesystem::create_directories(driveC() / "Games");
  ASSERT_NE(OpenDirectoryPage(), nullptr);
  Answer("folder:C:\\Games");
  ClickBrowse();
  EXPECT_EQ(Directory(), "C:\\Games\\Oruma");
  EXPECT_STREQ(InstallDirectory, "C:\\Games\\Oruma");

  Answer("cancel");
  ClickBrowse();
  EXPECT_EQ(Directory(), "C:\\Games\\Oruma");
  EXPECT_STREQ(InstallDirectory, "C:\\Games\\Oruma");
}

// The Desktop options, run in this process: its executable stands for the setup program.
TEST_F(SetupPageTest, DesktopOptionsCreateTheirObjectsAndSkipAMissingDesktop) {
  const std::filesystem::path desktop = driveC() / "WINDOWS" / "Desktop";
  HKEY folders;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                          KEY_ALL_ACCESS, &folders),
            ERROR_SUCCESS);
  CopyDesktopUtility();
  CreateDesktopSettingsFolder();
  EXPECT_TRUE(std::filesystem::is_regular_file(desktop / "ORMX.EXE"));
  EXPECT_TRUE(std::filesystem::is_directory(desktop / "ORMX - Saved Settings"));
  CreateDesktopSettingsFolder();  // an existing folder is fine
  EXPECT_TRUE(std::filesystem::is_directory(desktop / "ORMX - Saved Settings"));

  std::filesystem::remove_all(desktop / "ORMX - Saved Settings");
  std::filesystem::remove(desktop / "ORMX.EXE");
  // Both functions find the desktop through this value. With it gone they must create nothing,
  // even though the directory still exists.
  RegDeleteValueA(folders, "Desktop");
  RegCloseKey(folders);
  CopyDesktopUtility();
  CreateDesktopSettingsFolder();
  EXPECT_FALSE(std::filesystem::exists(desktop / "ORMX.EXE"));
  EXPECT_FALSE(std::filesystem::exists(desktop / "ORMX - Saved Settings"));
}

}  // namespace
