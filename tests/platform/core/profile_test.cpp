/*
 * Checks how INI files are read and changed by section and key, both through a named file and
 * through WIN.INI. Tests spill exact text into the emulated WINDOWS folder, where a bare file name
 * is looked up, call the profile functions, and compare the answers or the whole file afterwards.
 * A read does not fail: it falls back to the caller's default when the file, section or key cannot
 * be found or read. A write changes only the line it is about, so it has to read the old file
 * first, and two processes doing this at once must not undo each other's work.
 */
#include "win/profile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "read_file.h"
#include "test_root.h"
#include "win/system.h"

namespace fs = std::filesystem;

namespace {

// Makes the WINDOWS folder in which a profile given without a path is looked for; without it the
// writes by bare name would have no folder to go to.
class ProfileTest : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    fs::create_directories(driveC() / "WINDOWS");
  }
  fs::path Ini(const char* name) const { return driveC() / "WINDOWS" / name; }
  // Binary mode matters here, since the tests compare line ends: the text must reach the disk with
  // exactly the \r\n or \n it was given.
  static void Spill(const fs::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }
};

TEST_F(ProfileTest, ReadsWithDefaultsAndWithoutRegardToCase) {
  // The text mixes the hard cases: blanks round key and value, an empty value, whole, lone and
  // mismatched quotes, and the key biots in two sections, so that a search ignoring section
  // borders would find 40 where 7 is due.
  Spill(Ini("control.ini"),
        "; comment\r\n[Screen Saver.Quorvel 3.0]\r\n  biots = 40 \r\nname=\"Quoted value\"\r\n"
        "empty=\r\nnone=\"\"\r\nsingle=''\r\nx=\"x\"\r\nlone=\"\r\nmixed=\"x'\r\ninner=a\"b\"\r\n"
        "[Other]\r\nbiots=7\r\n");
  char buffer[64];
  // The fallback column counts only when the key is missing: "empty" has a key without a value and
  // yields "", not "x". A fallback loses its trailing blanks ("dflt  " becomes "dflt"), and a null
  // one acts as an empty string.
  struct Case {
    const char* section;
    const char* key;
    const char* fallback;
    const char* file;
    const char* expected;
  } cases[] = {
      {"screen saver.QUORVEL 3.0", "BIOTS", "x", "control.ini", "40"},
      {"Screen Saver.Quorvel 3.0", "name", "x", "control.ini", "Quoted value"},
      {"Screen Saver.Quorvel 3.0", "empty", "x", "control.ini", ""},
      // One pair of enclosing quotes goes, and only a pair.
      {"Screen Saver.Quorvel 3.0", "none", "x", "control.ini", ""},
      {"Screen Saver.Quorvel 3.0", "single", "x", "control.ini", ""},
      {"Screen Saver.Quorvel 3.0", "x", "-", "control.ini", "x"},
      {"Screen Saver.Quorvel 3.0", "lone", "x", "control.ini", "\""},
      {"Screen Saver.Quorvel 3.0", "mixed", "-", "control.ini", "\"x'"},
      {"Screen Saver.Quorvel 3.0", "inner", "-", "control.ini", "a\"b\""},
      {"Screen Saver.Quorvel 3.0", "missing", "dflt  ", "control.ini", "dflt"},
      {"Missing", "biots", "d", "control.ini", "d"},
      {"Other", "biots", "d", "C:\\WINDOWS\\CONTROL.INI", "7"},
      {"Other", "biots", nullptr, "nosuch.ini", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    // The result is the number of characters stored without the closing zero, so it must equal
    // strlen of the expected text, 0 for the empty ones.
    const DWORD n = GetPrivateProfileStringA(c.section, c.key, c.fallback, buffer, sizeof buffer, c.file);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(n, std::strlen(c.expected));
  }
  // Four bytes hold three characters and the zero: "Quoted value" is cut to "Quo" and 3 is
  // returned, the buffer size less one. A caller can tell a cut value by that number.
  char tiny[4];
  EXPECT_EQ(GetPrivateProfileStringA("Screen Saver.Quorvel 3.0", "name", "", tiny, sizeof tiny, "control.ini"), 3u);
  EXPECT_STREQ(tiny, "Quo");
}

TEST_F(ProfileTest, IntegersTakeASignAndTheLeadingDigits) {
  Spill(Ini("test.ini"), "[n]\nplain=42\nneg=-17\npos=+5\ntrail=12abc\nword=abc\nblank=\n");
  // A value that is there but has no leading digits counts as 0 ("word", "blank"); the default 99
  // appears only when the key itself is missing.
  struct Case {
    const char* key;
    int expected;
  } cases[] = {{"plain", 42}, {"neg", -17}, {"pos", 5}, {"trail", 12}, {"word", 0}, {"blank", 0}, {"missing", 99}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // The function returns an unsigned number, so -17 arrives as 4294967279; the cast brings the
    // sign back.
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("N", c.key, 99, "test.ini")), c.expected);
  }
  EXPECT_EQ(GetPrivateProfileIntA("n", "plain", 99, "missing.ini"), 99u);
}

TEST_F(ProfileTest, WritesKeepEveryOtherLine) {
  // Holds a comment, a blank line and a second section, none of which a rewrite of one key may
  // disturb.
  const std::string before =
      "; keep this comment\r\n[boot]\r\nshell=Explorer.exe\r\nSCRNSAVE.EXE=C:\\WINDOWS\\SYSTEM\\ORUMA.SCR\r\n"
      "\r\n[drivers]\r\nwave=mmdrv.dll\r\n";
  Spill(Ini("SYSTEM.INI"), before);
  // The changed line takes the key's new spelling, while the header keeps its own: [boot] stays
  // although the caller wrote "Boot". The line also keeps its place.
  ASSERT_TRUE(WritePrivateProfileStringA("Boot", "scrnsave.exe", "(None)", "system.ini"));
  EXPECT_EQ(support::ReadText(Ini("SYSTEM.INI")),
            "; keep this comment\r\n[boot]\r\nshell=Explorer.exe\r\nscrnsave.exe=(None)\r\n"
            "\r\n[drivers]\r\nwave=mmdrv.dll\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("boot", "new", "1", "SYSTEM.INI"));          // after the last key
  ASSERT_TRUE(WritePrivateProfileStringA("Fresh", "k", "v", "SYSTEM.INI"));           // a new section at the end
  ASSERT_TRUE(WritePrivateProfileStringA("drivers", "wave", nullptr, "SYSTEM.INI"));  // delete a key
  // The new key lands directly below the last key of [boot], before the blank line that parts the
  // sections. [drivers] has lost its only key but keeps its header.
  EXPECT_EQ(support::ReadText(Ini("SYSTEM.INI")),
            "; keep this comment\r\n[boot]\r\nshell=Explorer.exe\r\nscrnsave.exe=(None)\r\nnew=1\r\n"
            "\r\n[drivers]\r\n[Fresh]\r\nk=v\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("drivers", nullptr, nullptr, "SYSTEM.INI"));  // delete a section
  char buffer[32];
  GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", buffer, sizeof buffer, "SYSTEM.INI");
  EXPECT_STREQ(buffer, "(None)");
  // The stored value is "v", which reads as 0. Had deleting [drivers] also taken the section after
  // it, the answer would be the default 5.
  EXPECT_EQ(GetPrivateProfileIntA("fresh", "k", 5, "SYSTEM.INI"), 0u);
  EXPECT_EQ(support::ReadText(Ini("SYSTEM.INI")).find("[drivers]"), std::string::npos);
}

TEST_F(ProfileTest, WriteMakesTheFileAndFailsCleanlyWithoutItsFolder) {
  // The calls without a file name work on WIN.INI, which does not exist yet: the write creates it
  // with the section and the key.
  ASSERT_TRUE(WriteProfileStringA("ZoikSaver", "Speed", "3"));
  EXPECT_EQ(support::ReadText(Ini("WIN.INI")), "[ZoikSaver]\r\nSpeed=3\r\n");
  EXPECT_EQ(GetProfileIntA("zoiksaver", "speed", 1), 3u);

  // A missing file is made, a missing folder is not; the write reports the error and leaves no
  // folder behind.
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", "C:\\NoFolder\\x.ini"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(fs::exists(driveC() / "NoFolder"));
}

TEST_F(ProfileTest, ListsSectionsAndKeys) {
  Spill(Ini("list.ini"), "[a]\nx=1\ny=2\n[b]\n");
  char buffer[32];
  // With a null section the buffer receives the section names, each ended by a zero, and one more
  // zero closes the list. For "a" and "b" that is a, 0, b, 0 and the closing 0, which the returned
  // 4 does not count.
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer, "list.ini"), 4u);
  EXPECT_EQ(std::string(buffer, 5), std::string("a\0b\0\0", 5));
  // A null key lists the key names of a section in the same form, without their values.
  EXPECT_EQ(GetPrivateProfileStringA("A", nullptr, "", buffer, sizeof buffer, "list.ini"), 4u);
  EXPECT_EQ(std::string(buffer, 5), std::string("x\0y\0\0", 5));
}

// Two programs of one root writing the same file at once (a configuration program and the
// saver it tests): every write of either must land.
TEST_F(ProfileTest, WritesOfTwoProcessesAreNotLost) {
  // Enough writes on both sides for the two processes to overlap; the two prefixes keep their keys
  // apart, so 300 keys must exist at the end.
  constexpr int kWrites = 150;
  const auto writeKeys = [](const char* prefix) {
    for (int i = 0; i < kWrites; ++i)
      WritePrivateProfileStringA("Shared", (prefix + std::to_string(i)).c_str(), "1", "shared.ini");
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    writeKeys("child");
    // Ends the child at once, without running the exit handlers and test framework code it
    // inherited from the parent.
    _exit(0);
  }
  writeKeys("parent");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child that crashed would leave keys out for another reason, so its clean end is checked
  // before the keys are counted.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const char* prefix : {"child", "parent"})
    for (int i = 0; i < kWrites; ++i)
      ASSERT_EQ(GetPrivateProfileIntA("Shared", (prefix + std::to_string(i)).c_str(), 0, "shared.ini"), 1u)
          << prefix << i << " was lost";
}

}  // namespace

namespace {

// What stands at a profile's path but is no profile to read: a pipe (which must never be
// waited on), a folder, a file larger than any profile. Reads give the defaults at once; a
// write fails and leaves it as it was, rather than replace what it could not read.
TEST_F(ProfileTest, APipeAFolderOrAHugeFileReadsAsDefaultsAndIsNeverReplaced) {
  // Each row pairs a label with a function that puts the obstacle at the given path; lambdas
  // without captures convert to plain function pointers.
  const struct {
    const char* name;
    void (*make)(const fs::path&);
  } cases[] = {
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a huge file",
       [](const fs::path& p) {
         std::ofstream out(p, std::ios::binary);
         // The file begins with a valid Speed=1, followed by 4 MiB and one byte of comment signs.
         // A reader that took only the first part would answer 1, not the default 2, and so be
         // found out.
         out << "[ZoikSaver]\r\nSpeed=1\r\n" << std::string((4u << 20) + 1, ';');
       }},
  };
  for (const auto& c : cases) {
    const fs::path ini = Ini("WIN.INI");
    // remove_all clears whatever the last row left there, be it pipe, folder or file.
    fs::remove_all(ini);
    c.make(ini);
    const auto type = fs::status(ini).type();
    // Only a regular file has a size to ask for; file_size would throw for the pipe, hence the
    // same question again before the final comparison.
    const auto size = fs::is_regular_file(ini) ? fs::file_size(ini) : 0;
    char value[16] = "";
    EXPECT_EQ(GetProfileStringA("ZoikSaver", "Speed", "2", value, sizeof value), 1u) << c.name;
    EXPECT_STREQ(value, "2") << c.name;
    EXPECT_FALSE(WriteProfileStringA("ZoikSaver", "Speed", "0")) << c.name;
    EXPECT_EQ(fs::status(ini).type(), type) << c.name;
    if (fs::is_regular_file(ini)) {
      EXPECT_EQ(fs::file_size(ini), size) << c.name;
    }
  }
}

}  // namespace
