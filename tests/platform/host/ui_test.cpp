// Message boxes under scripted answers, menus from templates, and resources.

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QTimer>
#include <cstring>

#include "host/app.h"
#include "host_test.h"
#include "layer/resources.h"
#include "param_name.h"
#include "win/resource.h"
#include "window_automation.h"

namespace {

using layer::resources::MenuItemTemplate;

// Runs message boxes, menus and resource calls inside the test process. Script sets the answers
// that the next boxes and menus take in turn, and Log reads back the record each of them leaves,
// so a test can compare the returned value with what was logged.
class Ui : public HostTest {
 protected:
  void Script(const char* answers) {
    setenv("SAVERS_ANSWERS", answers, 1);
    setenv("SAVERS_UI_LOG", File("ui.jsonl").c_str(), 1);
    // SetUp has already reset the automation with these variables cleared, so it is reset again
    // once they are set.
    layer::automation::ResetForTesting();
  }
  std::vector<QJsonObject> Log() { return JsonLog::Read(File("ui.jsonl")).entries(); }
};

// A row gives the box type and scripted answer, then the expected return value and the fields of
// its log entry.
struct BoxCase {
  UINT type;
  const char* answer;  // nullptr: no answer left
  int result;
  const char* buttons;
  const char* icon;
  const char* logged;
  bool isDefault;
};

class MessageBoxes : public Ui, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxes, TakeTheScriptedAnswerOrTheDefaultAndLogIt) {
  const BoxCase& c = GetParam();
  // A row without an answer needs a script that has run out, not a missing one, because an
  // unscripted box would wait for a person. So one answer is scripted and used up by NextAnswer
  // before the box opens.
  Script(c.answer != nullptr ? c.answer : "used");
  if (c.answer == nullptr) layer::automation::NextAnswer();  // none left
  EXPECT_EQ(MessageBoxA(nullptr, "Remove \"Oruma\"?\nReally", "UnInstall", c.type), c.result);
  const auto log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["kind"].toString(), "messagebox");
  EXPECT_EQ(log[0]["caption"].toString(), "UnInstall");
  EXPECT_EQ(log[0]["text"].toString(), "Remove \"Oruma\"?\nReally");
  EXPECT_EQ(log[0]["buttons"].toString(), c.buttons);
  EXPECT_EQ(log[0]["icon"].toString(), c.icon);
  EXPECT_EQ(log[0]["answer"].toString(), c.logged);
  // toBool() gives false for a missing key too, so rows expecting false accept an entry that has
  // no "default" at all.
  EXPECT_EQ(log[0]["default"].toBool(), c.isDefault);
}

// The last rows cover the fallback. With no answer left, the first button is taken, or the second
// under MB_DEFBUTTON2. An answer for which the box has no button, "no" to MB_OK, also counts as a
// default.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxes,
    ::testing::Values(BoxCase{MB_YESNO | MB_ICONQUESTION, "yes", IDYES, "yesno", "question", "yes", false},
                      BoxCase{MB_YESNO | MB_ICONQUESTION, "no", IDNO, "yesno", "question", "no", false},
                      BoxCase{MB_YESNOCANCEL | MB_ICONEXCLAMATION, "cancel", IDCANCEL, "yesnocancel", "warning",
                              "cancel", false},
                      BoxCase{MB_OKCANCEL | MB_ICONSTOP, "ok", IDOK, "okcancel", "error", "ok", false},
                      BoxCase{MB_OK | MB_ICONINFORMATION, nullptr, IDOK, "ok", "information", "ok", true},
                      BoxCase{MB_YESNO, nullptr, IDYES, "yesno", "none", "yes", true},
                      BoxCase{MB_YESNO | MB_DEFBUTTON2, nullptr, IDNO, "yesno", "none", "no", true},
                      BoxCase{MB_OK, "no", IDOK, "ok", "none", "ok", true}),
    [](const auto& p) {
      // A null answer cannot be appended to a std::string, so it is spelled out as "by default".
      // The index keeps the names unique.
      return support::CaseName(std::string(p.param.buttons) + " " + p.param.icon + " answered " +
                                   (p.param.answer ? p.param.answer : "by default"),
                               p.index);
    });

// Unscripted, a box waits for a person even offscreen: nobody answers it by its default. The
// program's end (a signal, SAVERS_RUN_MS) closes it as Escape would: No, where there is no Cancel.
TEST_F(Ui, AnUnscriptedBoxWaitsUntilTheEndClosesItAsEscape) {
  // Script() is not used here because it would supply an answer; only the log is wanted.
  unsetenv("SAVERS_ANSWERS");
  setenv("SAVERS_UI_LOG", File("ui.jsonl").c_str(), 1);
  layer::automation::ResetForTesting();
  bool ended = false;
  layer::host::detail::App();  // the timer needs the toolkit's loop
  // Fires inside the box's own message loop, as MessageBoxA does not return before the box closes.
  // That is also why capturing the local by reference works.
  QTimer::singleShot(300, [&] {
    ended = true;
    layer::host::detail::RequestEnd();
  });
  EXPECT_EQ(MessageBoxA(nullptr, "Are you sure?", "UnInstall", MB_YESNO | MB_ICONQUESTION), IDNO);
  // Tells a box closed by the end request from one that returned No too early.
  EXPECT_TRUE(ended) << "answered before the end";
  const auto log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["answer"].toString(), "no");
  EXPECT_FALSE(log[0].contains("default"));
}

TEST_F(Ui, AnswersAreTakenInOrderAcrossBoxes) {
  Script("no,yes");
  EXPECT_EQ(MessageBoxA(nullptr, "a", "c", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "b", "c", MB_YESNO), IDYES);
  // The script holds two answers, so the third box takes its default, Yes, and is the one logged
  // as such.
  EXPECT_EQ(MessageBoxA(nullptr, "c", "c", MB_YESNO), IDYES);
  const auto log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_TRUE(log[2]["default"].toBool());
  EXPECT_FALSE(log[1].contains("default"));
}

// A flat list in which MF_END closes a level: on the first entry it marks the only top-level item,
// on the last the end of that popup's items. The popup thus has four items, counting the
// separator, and position 3 is E&xit with id 8.
const MenuItemTemplate kPopup[] = {
    {MF_POPUP | MF_END, 0, "Popup"}, {MF_STRING, 40009, "Feed &Biots"}, {MF_SEPARATOR, 0, ""},
    {MF_STRING, 40002, "Pa&use"},    {MF_STRING | MF_END, 8, "E&xit"},
};

// Keeps the chosen command id in the window's user data, where the test can read it; 0 means that
// no command has arrived.
LRESULT CALLBACK CommandProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) SetWindowLongA(hwnd, GWL_USERDATA, static_cast<LONG_PTR>(LOWORD(wParam)));
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(Ui, PopupMenuFromATemplateTakesAScriptedChoiceOrCancels) {
  layer::resources::RegisterMenu(126, kPopup);
  WNDCLASSA cls{};
  cls.lpfnWndProc = CommandProc;
  cls.lpszClassName = "MenuOwner";
  RegisterClassA(&cls);
  HWND owner = CreateWindowExA(0, "MenuOwner", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);

  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(126));
  ASSERT_NE(menu, nullptr);
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetMenuItemCount(popup), 4);
  EXPECT_EQ(GetMenuItemID(popup, 3), 8u);
  // Changes the text but keeps the id, so the scripted choice still finds the item and the log
  // must show the new text.
  ASSERT_TRUE(ModifyMenuA(popup, 40009, MF_BYCOMMAND | MF_STRING, 40009, "Kill &Biots"));
  char text[32];
  GetMenuStringA(popup, 40009, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Kill &Biots");

  // One answer for each of the three TrackPopupMenu calls below, in that order.
  Script("menu:40002,cancel,menu:99");
  EXPECT_TRUE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, 10, 10, 0, owner, nullptr));
  // Without TPM_RETURNCMD the choice reaches the owner as WM_COMMAND, so messages are pumped until
  // CommandProc has stored the id.
  PumpUntil([&] { return GetWindowLongA(owner, GWL_USERDATA) != 0; }, 1000);
  EXPECT_EQ(GetWindowLongA(owner, GWL_USERDATA), 40002);
  // With TPM_RETURNCMD the call returns the chosen id itself, and 0 when nothing was chosen.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0) << "99 is no item of the menu";
  const auto log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0]["kind"].toString(), "menu");
  EXPECT_EQ(log[0]["answer"].toString(), "menu:40002");
  EXPECT_EQ(log[0]["items"].toArray().at(0).toObject()["text"].toString(), "Kill &Biots");
  EXPECT_EQ(log[1]["answer"].toString(), "cancel");
  EXPECT_TRUE(DestroyMenu(menu));
  // Destroying a menu takes its submenus with it, so the old handle no longer leads to the popup.
  EXPECT_EQ(GetSubMenu(menu, 0), nullptr);
  DestroyWindow(owner);
}

TEST_F(Ui, StringsAndWaveDataByNameWithoutRegardToCase) {
  layer::resources::RegisterString(1, "Quorvel 3");
  const std::uint8_t wave[] = {'R', 'I', 'F', 'F', 4, 0, 0, 0};
  layer::resources::RegisterData("WAVE", "PUNISH", wave);
  // Room for five characters and the terminator: "Quorvel 3" is cut to "Quorv", and the returned
  // length of 5 leaves the terminator out.
  char buffer[6];
  EXPECT_EQ(LoadStringA(nullptr, 1, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "Quorv");
  EXPECT_EQ(LoadStringA(nullptr, 2, buffer, sizeof buffer), 0);

  // Registration takes the type before the name, while FindResourceA takes the name first. Both
  // are given here in the opposite case to prove that it is ignored.
  HRSRC found = FindResourceA(nullptr, "punish", "wave");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, found), sizeof wave);
  HGLOBAL loaded = LoadResource(nullptr, found);
  const auto* bytes = static_cast<const std::uint8_t*>(LockResource(loaded));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::memcmp(bytes, wave, sizeof wave), 0);
  FreeResource(loaded);
  EXPECT_EQ(FindResourceA(nullptr, "mate", "WAVE"), nullptr);
}

TEST_F(Ui, CursorsFromPngDataAndSystemCursors) {
  // The PNG is encoded in memory, so the test needs no image file.
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  layer::resources::RegisterCursor(
      112, {reinterpret_cast<const std::uint8_t*>(png.constData()), static_cast<size_t>(png.size())}, 3, 4);
  HINSTANCE self = reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr));
  HCURSOR punish = LoadCursorA(self, MAKEINTRESOURCE(112));
  EXPECT_NE(punish, nullptr);
  // Loading the same cursor again must return the same handle, while the unregistered id 121 gives
  // null.
  EXPECT_EQ(LoadCursorA(self, MAKEINTRESOURCE(112)), punish);
  EXPECT_EQ(LoadCursorA(self, MAKEINTRESOURCE(121)), nullptr);
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  EXPECT_NE(LoadCursorA(nullptr, IDC_WAIT), LoadCursorA(nullptr, IDC_ARROW));
  SetCursor(punish);
  // SetCursor returns the cursor it replaces, which proves that the call before took effect.
  EXPECT_EQ(SetCursor(nullptr), punish);
  // ShowCursor returns a counter that starts at 0: hiding takes it to -1 and showing brings it
  // back to 0, which leaves it balanced for later tests.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
}

}  // namespace
