// Importing settings files into a saved set.

#include "runtime/settings_file.h"

#include <QJsonObject>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "json_log.h"
#include "layer/automation.h"
#include "layer/dialog_templates.h"
#include "oruma_fixture.h"
#include "read_file.h"
#include "runtime/module_table.h"
#include "win/dialog.h"
#include "win/system.h"

namespace {

// Checks reading, writing and interactive choosing of settings files, each holding one saved set
// as a magic number followed by registry records. Encode and Write build files byte by byte, apart
// from the code under test, and the results are read back from the registry or compared with the
// raw bytes written. Dialogs and message boxes take their replies from a script set by Answer,
// which has to run before the call that opens them. Tree turns a registry key into text, so that
// two whole sets can be compared. The script variables and the remembered folder outlive a single
// test, so TearDown puts them back.
class SettingsFileTest : public OrumaTest {
 protected:
  void TearDown() override {
    unsetenv("SAVERS_ANSWERS");
    unsetenv("SAVERS_UI_LOG");
    layer::automation::ResetForTesting();
    // The folder is a global that the file dialogs update. Left set, it would break the test that
    // expects it to be empty at its start.
    SettingsFileFolder[0] = '\0';
    OrumaTest::TearDown();
  }
  // Scripted answers for the dialogs and message boxes that follow.
  void Answer(const char* answers) {
    // Replies are separated by commas and used in the order of the questions: "file:C:\\Data\\Blue
    // Sky.ORU,no" picks that file in the dialog and then answers no to the message box.
    setenv("SAVERS_ANSWERS", answers, 1);
    setenv("SAVERS_UI_LOG", (dir() / "ui.log").c_str(), 1);
    // Removing the old log makes Boxes() report just the message boxes shown since this call, so a
    // test can call Answer several times and count afresh. Removing a log that does not exist is
    // no error.
    std::filesystem::remove(dir() / "ui.log");
    layer::automation::ResetForTesting();
  }
  // The message boxes logged so far.
  std::vector<QJsonObject> Boxes() const { return support::JsonLog::Read(dir() / "ui.log").All("messagebox"); }
  // A key's tree as text: every value (type and bytes) and subkey, relative to the key.
  static std::string Tree(const std::string& path) {
    std::ostringstream out;
    DumpTree(path, "", out);
    return out.str();
  }
  // Writes the values of one key, then goes down into each subkey, with the key's path relative to
  // the root in front. A four-byte binary Priority of 32 at the root gives " | Priority | 3 | 32 0
  // 0 0". Entries come in enumeration order, so comparing two trees compares their order too. A
  // key that cannot be opened adds nothing, which makes a missing key look like an empty one.
  static void DumpTree(const std::string& path, const std::string& relative, std::ostringstream& out) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    char name[256];
    for (DWORD i = 0;; ++i) {
      // Both sizes go in as the buffer's capacity and come back as the length found, so they must
      // be set again on each turn, or a short entry would shrink the room for the next.
      DWORD nameSize = sizeof name;
      DWORD type = 0;
      unsigned char data[256];
      DWORD size = sizeof data;
      // Any failure ends the loop, not just the end of the list. A value with more than 256 bytes
      // of data would therefore cut the dump short, so test data has to stay within the buffer.
      if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
      out << relative << " | " << name << " | " << type << " |";
      for (DWORD b = 0; b < size; ++b) out << ' ' << static_cast<int>(data[b]);
      out << '\n';
    }
    for (DWORD i = 0;; ++i) {
      DWORD nameSize = sizeof name;
      if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      out << relative << "\\" << name << '\n';
      // The parent key stays open during the descent, because its enumeration goes on with the
      // next index afterwards.
      DumpTree(path + "\\" + name, relative + "\\" + name, out);
    }
    RegCloseKey(key);
  }
  static void WriteValue(const std::string& path, const std::string& name, DWORD type, const std::string& data) {
    HKEY key;
    // ASSERT_EQ needs a function returning void, and on failure it leaves this helper but not the
    // test that called it.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size()));
    RegCloseKey(key);
  }

  // A file of the magic and the given records.
  struct Record {
    // Relative to the set's own key, without a leading backslash; empty means the set's key
    // itself.
    std::string keyPath, name;
    std::uint32_t type;
    std::string data;
  };
  static void PutU32(std::string& out, std::uint32_t v) {
    // Lowest byte first, whatever the machine's byte order: 30 becomes 1E 00 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  }
  // Lays out a record as key path length, key path, name length, name, type, data size and data.
  // Both text lengths count the closing zero, while the data size is the bare byte count. Nothing
  // is checked here, so tests can build records past the limits.
  static std::string Encode(const Record& r) {
    std::string out;
    PutU32(out, static_cast<std::uint32_t>(r.keyPath.size() + 1));
    out += r.keyPath + '\0';
    PutU32(out, static_cast<std::uint32_t>(r.name.size() + 1));
    out += r.name + '\0';
    PutU32(out, r.type);
    PutU32(out, static_cast<std::uint32_t>(r.data.size()));
    out += r.data;
    return out;
  }
  // A number as the little-endian bytes of a registry value. The width matters, as Seconds is
  // stored in two bytes: Le(9, 2) is 09 00, and Le(9) would add two zeros.
  static std::string Le(std::uint32_t v, int bytes = 4) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
  }
  // Without the magic the body starts at offset 0, so a test can supply its own first four bytes.
  // The stream closes on return, and the file is complete when the caller uses the path.
  std::string Write(const std::string& name, const std::string& body, bool magic = true) {
    const std::string path = (dir() / name).string();
    std::ofstream out(path, std::ios::binary);
    if (magic) out << Le(SettingsFileMagic);
    out << body;
    return path;
  }
};

// Uses one record for each place a set keeps values: its own key, a module's key and the palette's
// key.
TEST_F(SettingsFileTest, RecordsLandInTheSetWithTheirTypesAndBytes) {
  const std::string body = Encode({"", "Priority", REG_BINARY, Le(0x20)}) +
                           Encode({"Modules\\Bezier", "Control3", REG_BINARY, Le(77)}) +
                           Encode({"Palette", "Seconds", REG_BINARY, Le(9, 2)});
  // The record of the example: 30 bytes.
  EXPECT_EQ(Encode({"", "Priority", REG_BINARY, Le(0x20)}).size(), 30u);
  ASSERT_TRUE(ImportSettingsFile("Blue Sky", Write("Blue Sky.ORU", body).c_str()));
  EXPECT_EQ(Number(SetPath("Blue Sky"), "Priority"), 0x20);
  EXPECT_EQ(Number(ModulePath("Blue Sky", "Bezier"), "Control3"), 77);
  std::size_t width;
  EXPECT_EQ(Number(PalettePath("Blue Sky"), "Seconds", &width), 9);
  EXPECT_EQ(width, 2u);
  // Defaults first, so that the values checked below must come from loading the set. Bezier
  // becomes active although the set holds nothing but its Control3.
  ApplyDefaults();
  EXPECT_TRUE(LoadSavedSet("Blue Sky"));
  EXPECT_EQ(ModuleActive[ModuleBezier], 1);
  EXPECT_EQ(Palette->seconds, 9);
}

// The result and the applied flag are independent. A refused record gives 0 even though the good
// record beside it is stored, whereas a file that merely ends inside a record still gives 1. The
// short record is cut at 20 of its 30 bytes, in the middle of its type field. In the case of the
// missing zero, offset 10 is the zero after "X": 4 + 1 + 4 + 1 bytes come before it.
TEST_F(SettingsFileTest, EdgeFiles) {
  const std::string good = Encode({"", "ShowName", REG_BINARY, Le(1)});
  const struct {
    const char* what;
    std::string body;
    bool magic;
    int result;
    bool applied;
  } cases[] = {
      {"only the magic", "", true, 1, false},
      {"wrong magic", good, false, 0, false},
      {"last record cut short", good + Encode({"", "ShowInfo", REG_BINARY, Le(1)}).substr(0, 20), true, 1, true},
      {"key path over its limit", good + Encode({std::string(300, 'k'), "X", REG_BINARY, Le(1)}), true, 0, true},
      {"value name over its limit", good + Encode({"", std::string(200, 'n'), REG_BINARY, Le(1)}), true, 0, true},
      {"data over its limit", good + Encode({"", "X", REG_BINARY, std::string(129, 'd')}), true, 0, true},
      {"key path leaving the set", Encode({"\\..\\Other", "X", REG_BINARY, Le(1)}) + good, true, 0, true},
      // A record past a limit is passed over whole; the records after it still apply.
      {"long key path, then a good record", Encode({std::string(300, 'k'), "X", REG_BINARY, Le(1)}) + good, true, 0,
       true},
      {"long value name, then a good record", Encode({"", std::string(200, 'n'), REG_BINARY, Le(1)}) + good, true, 0,
       true},
      {"long data, then a good record", Encode({"", "X", REG_BINARY, std::string(129, 'd')}) + good, true, 0, true},
      {"a name without its zero, then a good record", Encode({"", "X", REG_BINARY, Le(1)}).replace(10, 1, "Y") + good,
       true, 0, true},
      {"a size past the file's end", good + Le(0xFFFFFFF0u), true, 1, true},
      // Far beyond any real file (1 MiB): refused at once, nothing read.
      {"a file of 1 MiB", good + std::string((1u << 20) - 4 - good.size(), '\0'), true, 0, true},
      {"a file past 1 MiB", good + std::string((1u << 20) - 3 - good.size(), '\0'), true, 0, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A set of its own for each case keeps a value stored by an earlier case from passing for this
    // one's.
    const std::string set = "Case " + std::to_string(n++);
    // "BAD!" is as long as the magic, so the records sit at their usual offsets and the magic
    // alone is wrong.
    std::string file = c.magic ? Write(set + ".ORU", c.body) : Write(set + ".ORU", "BAD!" + c.body, false);
    EXPECT_EQ(ImportSettingsFile(set.c_str(), file.c_str()), c.result) << c.what;
    EXPECT_EQ(Number(SetPath(set), "ShowName") == 1, c.applied) << c.what;
  }
  EXPECT_EQ(ImportSettingsFile("Missing", (dir() / "nothing.ORU").c_str()), 0);
  // A file that cannot be opened must not leave an empty set behind.
  EXPECT_FALSE(KeyExists(SetPath("Missing")));
  // This is where the path with ".." would have led, beside the set instead of inside it.
  EXPECT_FALSE(KeyExists("Control Panel\\Screen Saver.Oruma\\Saved\\Other"));
}

// Each limit of a record from both sides: the longest value name, the most data and the longest
// whole key path apply; one more byte refuses the record.
TEST_F(SettingsFileTest, RecordLimitsHoldFromBothSides) {
  const std::string set = "Limits";
  // The key path's share of the 255 characters of a whole path below HKEY_CURRENT_USER.
  const std::size_t room = 255 - (SetPath(set).size() + 1);
  // The length includes the four characters of "Sub\\", so 209 gives that prefix and 205 times
  // 'k'. It must be at least 4, or the subtraction wraps around.
  const auto keyPath = [](std::size_t length) { return "Sub\\" + std::string(length - 4, 'k'); };
  const struct {
    const char* what;
    std::string key, name;
    std::string data;
    int result;
  } cases[] = {
      {"a value name of 127 characters", "", std::string(127, 'n'), Le(1), 1},
      {"a value name of 128 characters", "", std::string(128, 'n'), Le(1), 0},
      {"128 bytes of data", "", "Data128", std::string(128, 'd'), 1},
      {"129 bytes of data", "", "Data129", std::string(129, 'd'), 0},
      {"a whole path of 255 characters", keyPath(room), "X", Le(1), 1},
      {"a whole path of 256 characters", keyPath(room + 1), "X", Le(1), 0},
  };
  for (const auto& c : cases) {
    const std::string file = Write("Limits.ORU", Encode({c.key, c.name, REG_BINARY, c.data}));
    EXPECT_EQ(ImportSettingsFile(set.c_str(), file.c_str()), c.result) << c.what;
    const std::string at = c.key.empty() ? SetPath(set) : SetPath(set) + "\\" + c.key;
    // Checks both directions: an accepted value is there, and a refused one is absent. The rows
    // share one set, so each must use a name or key that no other row writes.
    EXPECT_EQ(Value(at, c.name.c_str()).empty(), c.result == 0) << c.what;
  }
}

TEST_F(SettingsFileTest, WriterLaysOutRecordsByteForByteInEnumerationOrder) {
  // The example of the format: "Priority" = 32 alone gives the magic and one 30-byte record.
  WriteNumberAt(SetPath("P"), "Priority", 4, 32);
  const std::string one = (dir() / "one.ORU").string();
  // The writer takes the whole registry path of the set, unlike ImportSettingsFile, which takes
  // the set's name.
  ASSERT_EQ(WriteSettingsFile(SetPath("P").c_str(), one.c_str()), 1);
  EXPECT_EQ(support::ReadText(one), Le(SettingsFileMagic) + Encode({"", "Priority", REG_BINARY, Le(32)}));

  // The set's own values first, then each subkey depth first; "Modules" has no values.
  WriteNumberAt(PalettePath("T"), "Seconds", 2, 15);
  // Star is written before Bezier, yet the file is expected to have Bezier first: subkeys come
  // sorted by name. Values keep the order they were written in, as Control0 before Check0 shows.
  WriteNumberAt(ModulePath("T", "Star"), "Control0", 4, 20);
  WriteNumberAt(ModulePath("T", "Bezier"), "Control0", 4, 3);
  WriteNumberAt(ModulePath("T", "Bezier"), "Check0", 4, 2);
  WriteNumberAt(SetPath("T"), "ShowName", 4, 1);
  WriteValue(SetPath("T"), "Note", REG_SZ, std::string("hi\0", 3));
  const std::string tree = (dir() / "tree.ORU").string();
  ASSERT_EQ(WriteSettingsFile(SetPath("T").c_str(), tree.c_str()), 1);
  EXPECT_EQ(support::ReadText(tree), Le(SettingsFileMagic) + Encode({"", "ShowName", REG_BINARY, Le(1)}) +
                                         Encode({"", "Note", REG_SZ, std::string("hi\0", 3)}) +
                                         Encode({"Modules\\Bezier", "Control0", REG_BINARY, Le(3)}) +
                                         Encode({"Modules\\Bezier", "Check0", REG_BINARY, Le(2)}) +
                                         Encode({"Modules\\Star", "Control0", REG_BINARY, Le(20)}) +
                                         Encode({"Palette", "Seconds", REG_BINARY, Le(15, 2)}));

  // A key that cannot be opened leaves a file of the magic alone, and says so.
  const std::string none = (dir() / "none.ORU").string();
  EXPECT_EQ(WriteSettingsFile(SetPath("Nothing").c_str(), none.c_str()), 0);
  EXPECT_EQ(support::ReadText(none), Le(SettingsFileMagic));
}

TEST_F(SettingsFileTest, WriterLeavesOutWhatIsPastTheFormatsLimits) {
  WriteNumberAt(SetPath("L"), "Priority", 4, 32);
  WriteValue(SetPath("L"), std::string(128, 'n'), REG_BINARY, Le(1));
  WriteValue(SetPath("L"), "Big", REG_BINARY, std::string(129, 'd'));
  WriteValue(SetPath("L"), "Full", REG_BINARY, std::string(128, 'd'));
  // A single key name of 36 characters is left out and one of 35 is kept, however short the whole
  // path is.
  WriteNumberAt(SetPath("L") + "\\" + std::string(36, 'k'), "Control0", 4, 1);
  WriteNumberAt(SetPath("L") + "\\" + std::string(35, 'k'), "Control0", 4, 2);
  // A key path of 255 characters fits the format's field (256 bytes with the zero); of 256, not.
  std::string deep;
  // Seven names of 35 characters and six backslashes make 251. Each name is within the limit for
  // one key, so the length of the whole path alone decides about the two keys below.
  for (char c = 'a'; c < 'h'; ++c) deep += (deep.empty() ? "" : "\\") + std::string(35, c);  // 251
  WriteNumberAt(SetPath("L") + "\\" + deep + "\\xyz", "Control0", 4, 3);
  WriteNumberAt(SetPath("L") + "\\" + deep + "\\wxyz", "Control0", 4, 4);
  const std::string file = (dir() / "L.ORU").string();
  // The result 0 reports that something was left out; the file still holds all that fits.
  EXPECT_EQ(WriteSettingsFile(SetPath("L").c_str(), file.c_str()), 0);
  EXPECT_EQ(support::ReadText(file), Le(SettingsFileMagic) + Encode({"", "Priority", REG_BINARY, Le(32)}) +
                                         Encode({"", "Full", REG_BINARY, std::string(128, 'd')}) +
                                         Encode({deep + "\\xyz", "Control0", REG_BINARY, Le(3)}) +
                                         Encode({std::string(35, 'k'), "Control0", REG_BINARY, Le(2)}));
}

TEST_F(SettingsFileTest, EveryPresetSetSurvivesExportAndImportUnderAnotherName) {
  ApplyDefaults();
  WritePresetSets();
  int exported = 0;
  for (int m = 0; m < ModuleCount; ++m) {
    const std::string set = std::string("[D] ") + ModuleNames[m];
    // Not every module has a preset set; those without one are passed over.
    if (!KeyExists(SetPath(set))) continue;
    SCOPED_TRACE(set);
    const std::string file = (dir() / (std::string(ModuleNames[m]) + ".ORU")).string();
    // Answers the export's file dialog. The import below is given the path and asks nothing.
    Answer(("file:" + file).c_str());
    ASSERT_EQ(ExportSettingsFile(set.c_str()), 1);
    const std::string copy = std::string("Copy of ") + ModuleNames[m];
    ASSERT_EQ(ImportSettingsFile(copy.c_str(), file.c_str()), 1);
    EXPECT_EQ(Tree(SetPath(copy)), Tree(SetPath(set)));
    // Two empty trees would also be equal, so this makes sure that there was something to compare.
    EXPECT_NE(Tree(SetPath(set)).find("Palette | RedEffect"), std::string::npos);
    ++exported;
  }
  // Without this count the test would pass even if no preset had been found.
  EXPECT_EQ(exported, 9);
}

TEST_F(SettingsFileTest, ExportProposesASafeFileNameAndCancelWritesNothing) {
  const struct {
    const char* set;
    const char* file;
  } cases[] = {
      {"Night: Stars/Blue", "Night_ Stars_Blue.ORU"},
      {"a$%'-_@ ~`!(){.}^#&+,;=[]b", "a$%'-_@ ~`!(){.}^#&+,;=[]b.ORU"},
      {"x\\y*?\"<>|", "x_y______.ORU"},
      {"T\xC3\xA9st", "T__st.ORU"},
  };
  // Characters are replaced byte by byte: the accented letter is two bytes in UTF-8 and becomes
  // two underscores.
  for (const auto& c : cases) {
    char name[MAX_PATH];
    SettingsFileNameFor(c.set, name, sizeof name);
    EXPECT_STREQ(name, c.file) << c.set;
  }
  WriteNumberAt(SetPath("Kept"), "Priority", 4, 32);
  Answer("cancel");
  EXPECT_EQ(ExportSettingsFile("Kept"), 0);
  EXPECT_EQ(ExportSettingsFile(""), 0);  // would be every set in one file
}

TEST_F(SettingsFileTest, DialogsStartInTheWindowsFolderThenWhereTheLastFileWas) {
  ASSERT_EQ(SettingsFileFolder[0], '\0');
  char path[MAX_PATH] = "";
  Answer("cancel");
  EXPECT_EQ(ChooseSettingsFile(path, 0), 0);
  // Even a cancelled dialog leaves its starting folder behind.
  EXPECT_STREQ(SettingsFileFolder, "C:\\WINDOWS");

  std::filesystem::create_directories(driveC() / "Data");
  std::ofstream(driveC() / "Data" / "Blue Sky.ORU", std::ios::binary) << Le(SettingsFileMagic);
  Answer("file:C:\\Data\\Blue Sky.ORU");
  EXPECT_EQ(ChooseSettingsFile(path, 0), 1);
  EXPECT_STREQ(path, "C:\\Data\\Blue Sky.ORU");
  EXPECT_STREQ(SettingsFileFolder, "C:\\Data");
}

TEST_F(SettingsFileTest, InteractiveImportAsksBeforeReplacingASet) {
  std::filesystem::create_directories(driveC() / "Data");
  const std::string body =
      Encode({"", "Priority", REG_BINARY, Le(0x20)}) + Encode({"Modules\\Bezier", "Control0", REG_BINARY, Le(5)});
  std::ofstream(driveC() / "Data" / "Blue Sky.ORU", std::ios::binary) << Le(SettingsFileMagic) << body;
  std::ofstream(driveC() / "Data" / "Broken.ORU", std::ios::binary) << "BAD!" << body;
  WriteNumberAt(SetPath("Blue Sky"), "Priority", 4, 0x40);
  WriteNumberAt(ModulePath("Blue Sky", "Star"), "Control0", 4, 7);
  // A set under the broken file's name, to show later that it survives a failed import.
  WriteNumberAt(SetPath("Broken"), "Priority", 4, 0x40);
  const std::string before = Tree(SetPath("Blue Sky"));

  // The main page's saved-set list, holding the set already (in other letter case).
  const layer::resources::DialogItem items[] = {
      {"COMBOBOX", CBS_DROPDOWN | CBS_SORT | WS_VISIBLE, 4, 4, 100, 60, 1078, ""},
  };
  layer::resources::RegisterDialog("TESTMAIN", {WS_POPUP, 0, 0, 120, 80, "Main", nullptr, 8, items});
  HWND page = CreateDialogParamA(
      nullptr, "TESTMAIN", nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(page, nullptr);
  // The different letter case shows that the list is searched without regard to case; an exact
  // comparison would add a second entry.
  SendDlgItemMessageA(page, 1078, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("blue sky"));

  char name[128] = "";
  Answer("file:C:\\Data\\Blue Sky.ORU,no");
  EXPECT_EQ(ImportSettingsFileInteractive(page, name), 0);
  // Saying no leaves the whole set as it was, not just the values that the file would replace.
  EXPECT_EQ(Tree(SetPath("Blue Sky")), before);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["caption"].toString(), "Settings by this name already exist!");
  EXPECT_EQ(boxes[0]["text"].toString(),
            "This will overwrite your existing settings for \"Blue Sky\"\n\nDo you wish to proceed?");
  EXPECT_EQ(boxes[0]["buttons"].toString(), "yesno");
  EXPECT_EQ(boxes[0]["icon"].toString(), "question");

  Answer("file:C:\\Data\\Blue Sky.ORU,yes");
  EXPECT_EQ(ImportSettingsFileInteractive(page, name), 1);
  EXPECT_EQ(SendDlgItemMessageA(page, 1078, CB_GETCOUNT, 0, 0), 1) << "the list had the name already";
  EXPECT_STREQ(name, "Blue Sky");
  EXPECT_EQ(Number(SetPath("Blue Sky"), "Priority"), 0x20);
  EXPECT_EQ(Number(ModulePath("Blue Sky", "Bezier"), "Control0"), 5);
  EXPECT_FALSE(KeyExists(ModulePath("Blue Sky", "Star")));  // the old set went first

  // A file that is no settings file leaves the set of its name as it was.
  Answer("file:C:\\Data\\Broken.ORU,yes");
  // The scripted yes is there should the question come, so a set deleted before the file was
  // checked would show up here. There is no page, hence no list to update.
  EXPECT_EQ(ImportSettingsFileInteractive(nullptr, name), 0);
  EXPECT_EQ(Number(SetPath("Broken"), "Priority"), 0x40);

  // A new name is imported without a question.
  std::filesystem::rename(driveC() / "Data" / "Blue Sky.ORU", driveC() / "Data" / "Calm.ORU");
  Answer("file:C:\\Data\\Calm.ORU");
  EXPECT_EQ(ImportSettingsFileInteractive(page, name), 1);
  EXPECT_STREQ(name, "Calm");
  EXPECT_TRUE(Boxes().empty());
  // A start index of -1 searches from the top of the list; the result is the entry's position,
  // counted from 0.
  EXPECT_EQ(
      SendDlgItemMessageA(page, 1078, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Calm")), 1)
      << "added, after \"blue sky\" in the sorted list";
  DestroyWindow(page);
}

TEST_F(SettingsFileTest, ImportRefusesSetNamesThatAreNotOneKey) {
  const std::string file = Write("x.ORU", Encode({"", "Priority", REG_BINARY, Le(1)}));
  EXPECT_EQ(ImportSettingsFile("", file.c_str()), 0);
  EXPECT_EQ(ImportSettingsFile("a\\b", file.c_str()), 0);
  // Taken as a path, "a\\b" would have created the key "a" with a subkey; the empty name would
  // have put Priority straight into the key that holds all the sets.
  EXPECT_FALSE(KeyExists(SetPath("a")));
  EXPECT_FALSE(KeyExists("Control Panel\\Screen Saver.Oruma\\Saved\\Priority"));
}

TEST_F(SettingsFileTest, FileTypeRegistration) {
  // Reads a text value below HKEY_CLASSES_ROOT, where an empty value name means the key's default
  // value. A missing key gives "<no key>", which fails the comparison with a readable message.
  const auto text = [](const char* key, const char* value) {
    HKEY k;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return std::string("<no key>");
    char data[MAX_PATH + 8] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    RegQueryValueExA(k, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(k);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, std::strlen(data) + 1) << "the stored length counts the zero";
    return std::string(data);
  };
  EXPECT_EQ(RegisterSettingsFileType("C:\\WINDOWS\\SYSTEM\\ORUMA.SCR"), 1);
  EXPECT_EQ(text(".ORU", ""), "Oruma");
  EXPECT_EQ(text(".ORU", "Content Type"), "application/oruma");
  EXPECT_EQ(text("Oruma\\shell\\open\\command", ""), "Oruma.SCR /S %1");
  EXPECT_EQ(text("Oruma\\DefaultIcon", ""), "C:\\WINDOWS\\SYSTEM\\ORUMA.SCR,2");

  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  // An empty path stands for the running program's own file, which then supplies the icon.
  RegisterSettingsFileType("");
  EXPECT_EQ(text("Oruma\\DefaultIcon", ""), std::string(self) + ",2");
}

}  // namespace
