// The built reg program, run on a fresh root.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "program.h"
#include "regfile.h"
#include "test_root.h"
#include "win/registry.h"

namespace {

// What one run of the program left. The status is -1 when it did not start, did not end in time or
// was ended by a signal, so it cannot be mistaken for the program's own 0 or 1.
struct RegRun {
  int status;
  std::string out;
  std::string err;
};

// The length comes from the view, so zeros inside a std::string survive. A plain literal converts
// only up to its first zero: Bytes("abc") is three bytes with no terminator, while
// std::string("def\0", 4) keeps its zero.
std::vector<BYTE> Bytes(std::string_view s) { return std::vector<BYTE>(s.begin(), s.end()); }

// Tests prepare and inspect the registry in this process and run the program in another. Both use
// the same SAVERS_ROOT, which the program inherits, so each side sees what the other stored.
class RegToolTest : public FreshRoot {
 protected:
  RegRun Reg(const std::vector<std::string>& args) {
    // The arguments reach the program as separate strings without a shell, so spaces and
    // backslashes in key names need no quoting beyond C++'s own.
    const auto run = support::RunProgram({.program = REG_PROGRAM, .args = args});
    return RegRun{run.exitCode, run.out, run.err};
  }

  // Opens the key, making it and missing parents first if need be; the caller owns the handle.
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  static HKEY Create(const char* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }
  // Stores exactly the bytes given and adds no terminating zero. A failure here ends only this
  // helper, and the test goes on.
  static void Set(HKEY key, const char* name, DWORD type, const std::vector<BYTE>& data) {
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  }

  // Every key below HKEY_CURRENT_USER\path with its values (name, type, bytes) in
  // enumeration order, as one comparable text.
  static std::string Dump(const std::string& path) {
    HKEY key = nullptr;
    // A marker no real dump can equal, since those start with a bracket; tests compare with it to
    // show that a key is gone.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<missing>";
    std::string out = "[" + path + "]\n";
    char name[256];
    BYTE data[4096];
    for (DWORD i = 0;; ++i) {
      // Both sizes are set again in each round, because the call replaces them with the lengths it
      // found.
      DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
      // Any failure ends the list, not just its end: a value of more than 4096 bytes would stop it
      // too, so this suits small values only.
      if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
      // The data goes in with its length, zeros included, so strings with and without a terminator
      // give different dumps.
      out += std::string(name) + " " + std::to_string(type) + " " + std::string(data, data + dataSize) + "|\n";
    }
    std::vector<std::string> subkeys;
    for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) subkeys.emplace_back(name);
    // The names are collected and the key closed before going deeper, so the recursion holds no
    // handles open.
    RegCloseKey(key);
    for (const std::string& subkey : subkeys) out += Dump(path + "\\" + subkey);
    return out;
  }
};

TEST_F(RegToolTest, ExportDeleteImportGivesTheSameTree) {
  // The key name has spaces, a dot and a colon, and the values below cover text, quotes, line
  // breaks and raw bytes, all of which have to survive the way through the file.
  HKEY set = Create("Control Panel\\Screen Saver.Oruma\\Saved\\Night: Stars");
  Set(set, "", REG_SZ, Bytes(std::string("default\0", 8)));
  Set(set, "Priority", REG_BINARY, {0x40, 0, 0, 0});
  Set(set, "Narrow", REG_BINARY, {3, 0});
  Set(set, "Quoted \"name\" \\", REG_SZ, Bytes(std::string("C:\\x \"y\"\0", 10)));
  Set(set, "Lines", REG_SZ, Bytes(std::string("a\r\nb\0", 5)));
  // A string stored without its terminating zero must come back without one.
  Set(set, "NoZero", REG_SZ, Bytes("abc"));
  Set(set, "Expand", REG_EXPAND_SZ, Bytes(std::string("%WINDIR%\0", 9)));
  Set(set, "Multi", REG_MULTI_SZ, Bytes(std::string("a\0b\0\0", 5)));
  Set(set, "Dword", REG_DWORD, {0x1e, 0, 0, 0});
  // One byte under a type that normally has four: the length has to be kept, not filled up to 4.
  Set(set, "ShortDword", REG_DWORD, {1});
  Set(set, "Empty", REG_BINARY, {});
  // A type number with no name of its own must be carried through as a number.
  Set(set, "Odd", 0x12345678u, {1, 2, 3});
  std::vector<BYTE> big(300);
  // The cast keeps the low byte: at i = 37 the product 259 becomes 3. Neighbouring bytes differ,
  // so a lost or moved one shows.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<BYTE>(i * 7);
  Set(set, "Big", REG_BINARY, big);
  Set(Create("Control Panel\\Screen Saver.Oruma\\Saved\\Night: Stars\\Modules\\Bezier"), "Control0", REG_BINARY,
      {5, 0, 0, 0});
  // A key with no values or subkeys has to be exported and made again as well.
  RegCloseKey(Create("Control Panel\\Screen Saver.Oruma\\Saved\\Night: Stars\\Palette"));
  RegCloseKey(set);
  const std::string before = Dump("Control Panel\\Screen Saver.Oruma");

  const std::string file = (dir() / "saved.reg").string();
  RegRun exported = Reg({"export", "HKCU\\Control Panel\\Screen Saver.Oruma", file});
  ASSERT_EQ(exported.status, 0) << exported.err;
  // Eight letters and two bare newlines make the 10 characters compared; a carriage return would
  // fail here.
  EXPECT_EQ(support::ReadText(file).substr(0, 10), "REGEDIT4\n\n");
  ASSERT_EQ(Reg({"delete", "HKEY_CURRENT_USER\\Control Panel\\Screen Saver.Oruma", "/f"}).status, 0);
  // Proves the tree is really gone, so the comparison after the import cannot pass on what was
  // there before.
  EXPECT_EQ(Dump("Control Panel\\Screen Saver.Oruma"), "<missing>");

  RegRun imported = Reg({"import", file});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(Dump("Control Panel\\Screen Saver.Oruma"), before);
  const std::string again = (dir() / "again.reg").string();
  ASSERT_EQ(Reg({"export", "HKCU\\Control Panel\\Screen Saver.Oruma", again}).status, 0);
  // A second export has to match the first byte for byte, which also fixes the order of keys and
  // values.
  EXPECT_EQ(support::ReadText(again), support::ReadText(file));
}

TEST_F(RegToolTest, QueryPrintsKeysAndValuesAsWindowsDoes) {
  HKEY key = Create("Software\\Fmt");
  Set(key, "Name", REG_SZ, Bytes(std::string("hello\0", 6)));
  // The unnamed value is stored second and expected second below: values are listed in the order
  // they were made, with no special place for the default.
  Set(key, "", REG_SZ, Bytes(std::string("def\0", 4)));
  Set(key, "Count", REG_DWORD, {0x1e, 0, 0, 0});
  // Binary data is expected as upper-case digit pairs without spaces, so these bytes print as
  // 01AB00.
  Set(key, "Bytes", REG_BINARY, {0x01, 0xab, 0x00});
  // The terminating zeros are not printed and the one between the strings appears as a backslash
  // and a 0, so the five bytes show as a\0b.
  Set(key, "Multi", REG_MULTI_SZ, Bytes(std::string("a\0b\0\0", 5)));
  Set(Create("Software\\Fmt\\Sub"), "Inner", REG_DWORD, {0, 1, 0, 0});
  // Made after Sub but expected before it: subkeys are listed by name, not by age.
  RegCloseKey(Create("Software\\Fmt\\Another"));

  RegRun plain = Reg({"query", "HKCU\\Software\\Fmt"});
  EXPECT_EQ(plain.status, 0);
  // Without /s the subkeys appear as paths only, so Inner must not be printed here.
  EXPECT_EQ(plain.out,
            "\n"
            "HKEY_CURRENT_USER\\Software\\Fmt\n"
            "    Name    REG_SZ    hello\n"
            "    (Default)    REG_SZ    def\n"
            "    Count    REG_DWORD    0x1e\n"
            "    Bytes    REG_BINARY    01AB00\n"
            "    Multi    REG_MULTI_SZ    a\\0b\n"
            "\n"
            "HKEY_CURRENT_USER\\Software\\Fmt\\Another\n"
            "HKEY_CURRENT_USER\\Software\\Fmt\\Sub\n"
            "\n");

  RegRun recursive = Reg({"query", "HKCU\\Software\\Fmt\\Sub", "/s"});
  // The bytes 0, 1, 0, 0 are little-endian, which makes 0x100.
  EXPECT_EQ(recursive.out,
            "\n"
            "HKEY_CURRENT_USER\\Software\\Fmt\\Sub\n"
            "    Inner    REG_DWORD    0x100\n"
            "\n");

  // Names match whatever their case. The output repeats the path as typed, with the root's full
  // name, but shows the value's name as stored: Count, not COUNT.
  EXPECT_EQ(Reg({"query", "hkcu\\software\\fmt", "/v", "COUNT"}).out,
            "\nHKEY_CURRENT_USER\\software\\fmt\n    Count    REG_DWORD    0x1e\n\n");
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\Fmt", "/ve"}).out,
            "\nHKEY_CURRENT_USER\\Software\\Fmt\n    (Default)    REG_SZ    def\n\n");
  RegCloseKey(key);
}

TEST_F(RegToolTest, FailuresExitWithOneAndOneLine) {
  // This key exists but has no values, so the cases that use it fail on the value and not on the
  // key.
  RegCloseKey(Create("Software\\Here"));
  const std::string notFound = "ERROR: The system was unable to find the specified registry key or value.\n";
  const std::vector<std::vector<std::string>> cases = {
      {"query", "HKCU\\Software\\Missing"},
      {"query", "HKCU\\Software\\Here", "/v", "Missing"},
      {"query", "HKCU\\Software\\Here", "/ve"},
      {"delete", "HKCU\\Software\\Missing", "/f"},
      {"delete", "HKCU\\Software\\Here", "/v", "Missing", "/f"},
      {"export", "HKCU\\Software\\Missing", (dir() / "x.reg").string()},
  };
  for (const auto& args : cases) {
    RegRun run = Reg(args);
    EXPECT_EQ(run.status, 1) << args[0] << " " << args[1];
    // The whole error output is compared, so one extra word or line fails the case.
    EXPECT_EQ(run.err, notFound) << args[0] << " " << args[1];
  }
  // An export of a missing key must leave no file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(dir() / "x.reg"));
  // Malformed commands: no key, an unknown verb or root, an option without its value, a number
  // that is none, and an odd count of hex digits. Their wording is left open; only the status and
  // a single line are required.
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"query"},
                                             {"frobnicate", "HKCU"},
                                             {"query", "HKXX\\Software"},
                                             {"add", "HKCU\\A", "/v"},
                                             {"add", "HKCU\\A", "/v", "n", "/t", "REG_DWORD", "/d", "twelve"},
                                             {"add", "HKCU\\A", "/v", "n", "/t", "REG_BINARY", "/d", "123"}}) {
    RegRun run = Reg(args);
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  HKEY key = nullptr;
  // The refused add commands name a key that would be valid, and yet none of them may have created
  // it.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

// One add command and the value it has to store. The arguments must begin with /ve, or with /v and
// the name, because the test takes the name to look up from there.
struct AddCase {
  std::vector<std::string> args;
  DWORD type;
  std::vector<BYTE> data;
};

TEST_F(RegToolTest, AddStoresTypedData) {
  // Without /t the type is REG_SZ, and without /d the data is a lone zero. A REG_MULTI_SZ is split
  // at a typed \0 or at the separator given with /s, and each string gets its zero plus one at the
  // end: a\0bc becomes six bytes.
  const std::vector<AddCase> cases = {
      {{"/v", "s"}, REG_SZ, {0}},
      {{"/v", "s", "/d", "text"}, REG_SZ, Bytes(std::string("text\0", 5))},
      {{"/ve", "/d", "def"}, REG_SZ, Bytes(std::string("def\0", 4))},
      {{"/v", "d", "/t", "REG_DWORD", "/d", "30"}, REG_DWORD, {30, 0, 0, 0}},
      {{"/v", "d", "/t", "reg_dword", "/d", "0xFFFFFFFF"}, REG_DWORD, {255, 255, 255, 255}},
      {{"/v", "b", "/t", "REG_BINARY", "/d", "01ab"}, REG_BINARY, {1, 0xab}},
      {{"/v", "e", "/t", "REG_EXPAND_SZ", "/d", "%x%"}, REG_EXPAND_SZ, Bytes(std::string("%x%\0", 4))},
      {{"/v", "m", "/t", "REG_MULTI_SZ", "/d", "a\\0bc"}, REG_MULTI_SZ, Bytes(std::string("a\0bc\0\0", 6))},
      {{"/v", "m", "/t", "REG_MULTI_SZ", "/s", ",", "/d", "a,b"}, REG_MULTI_SZ, Bytes(std::string("a\0b\0\0", 5))},
  };
  for (const AddCase& c : cases) {
    std::vector<std::string> args = {"add", "HKCU\\Software\\Added"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The cases share one key and reuse names such as s, d and m, so later ones overwrite earlier
    // values; /f allows that.
    args.push_back("/f");
    RegRun run = Reg(args);
    ASSERT_EQ(run.status, 0) << run.err;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Added", 0, KEY_READ, &key), ERROR_SUCCESS);
    BYTE data[64];
    DWORD type = 0;
    DWORD size = 0;
    const char* name = c.args[0] == "/ve" ? "" : c.args[1].c_str();
    // With no buffer the first call reports only the size, and the second fetches the data.
    ASSERT_EQ(RegQueryValueExA(key, name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    ASSERT_EQ(RegQueryValueExA(key, name, nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type) << name;
    // Built from the size reported, so a missing or extra terminating zero fails too.
    EXPECT_EQ(std::vector<BYTE>(data, data + size), c.data) << name;
    RegCloseKey(key);
  }
}

TEST_F(RegToolTest, DeleteRemovesValuesOrTheWholeKey) {
  HKEY key = Create("Software\\Del\\Sub\\Deeper");
  Set(key, "v", REG_BINARY, {1});
  RegCloseKey(key);
  key = Create("Software\\Del");
  Set(key, "a", REG_BINARY, {1});
  Set(key, "", REG_BINARY, {1});
  // The value was stored as a small a: deleting ignores case as well.
  ASSERT_EQ(Reg({"delete", "HKCU\\Software\\Del", "/v", "A", "/f"}).status, 0);
  ASSERT_EQ(Reg({"delete", "HKCU\\Software\\Del", "/ve"}).status, 0);
  // Starts at a number that is not the expected one, so a query that fails cannot pass for an
  // empty key.
  DWORD values = 99;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  EXPECT_EQ(values, 0u);
  // The key goes with everything below it, Sub\Deeper included, although this process still holds
  // a handle to it.
  ASSERT_EQ(Reg({"delete", "HKCU\\Software\\Del"}).status, 0);
  EXPECT_EQ(Dump("Software\\Del"), "<missing>");
  // A bare root key is refused.
  EXPECT_EQ(Reg({"delete", "HKCU"}).status, 1);
  RegCloseKey(key);
}

TEST_F(RegToolTest, ImportOfABadFileChangesNothing) {
  const std::filesystem::path file = dir() / "bad.reg";
  std::ofstream(file) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Half]\n\"a\"=dword:1\n\"b\"=hex:zz\n";
  RegRun run = Reg({"import", file.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ERROR: " + file.string() + ": line 5: a bad byte in hex data\n");
  EXPECT_EQ(Dump("Software\\Half"), "<missing>");

  // Opening the stream again empties the file first, so this is a new file whose only section
  // names a root the program does not accept.
  std::ofstream(file) << "REGEDIT4\n\n[HKEY_USERS\\Software\\Half]\n";
  EXPECT_EQ(Reg({"import", file.string()}).status, 1);
  EXPECT_EQ(Reg({"import", (dir() / "missing.reg").string()}).status, 1);
}

TEST_F(RegToolTest, ExportReplacesAnExistingFileWhole) {
  const std::filesystem::path file = dir() / "out.reg";
  // Far longer than the export that replaces it: if the old content were merely written over, a
  // tail of x would remain.
  std::ofstream(file) << std::string(10000, 'x');
  HKEY key = Create("Software\\Small");
  Set(key, "v", REG_DWORD, {1, 0, 0, 0});
  RegCloseKey(key);
  ASSERT_EQ(Reg({"export", "HKCU\\Software\\Small", file.string(), "/y"}).status, 0);
  EXPECT_EQ(support::ReadText(file), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Small]\n\"v\"=dword:00000001\n\n");
  std::vector<std::string> leftovers;
  for (const auto& entry : std::filesystem::directory_iterator(dir())) leftovers.push_back(entry.path().filename());
  // No temporary file may stay beside the result.
  EXPECT_EQ(std::count_if(leftovers.begin(), leftovers.end(),
                          [](const std::string& n) { return n.find(".tmp") != std::string::npos; }),
            0);
}

// A file is checked whole before anything is written, and applied in one transaction: a
// file that fails anywhere leaves the registry exactly as it was.
TEST_F(RegToolTest, ImportIsAllOrNothing) {
  RegCloseKey(Create("Software\\Kept"));
  const std::string before = Dump("Software");
  // One character above the limit of 255 for a key name.
  const std::string longName(256, 'k');
  struct Case {
    const char* what;
    std::string badSection;
    std::string error;
  } cases[] = {
      {"long key name", "[HKEY_CURRENT_USER\\Software\\" + longName + "]\n",
       "a key name longer than 255 characters in HKEY_CURRENT_USER\\Software\\" + longName + "."},
      {"empty key name", "[HKEY_CURRENT_USER\\a\\\\b]\n", "an empty key name in HKEY_CURRENT_USER\\a\\\\b."},
      {"root deleted", "[-HKEY_CURRENT_USER]\n", "a root key cannot be deleted: HKEY_CURRENT_USER."},
      {"unknown root", "[HKEY_USERS\\x]\n", "invalid key name HKEY_USERS\\x."},
  };
  const std::filesystem::path file = dir() / "bad.reg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bad section stands last, after one that makes a key and one that deletes all of
    // Software. Had either taken effect, the dump compared below would lack Kept or show New.
    std::ofstream(file) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\New]\n\"a\"=dword:00000001\n\n"
                           "[-HKEY_CURRENT_USER\\Software]\n\n"
                        << c.badSection;
    RegRun run = Reg({"import", file.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ERROR: " + file.string() + ": " + c.error + "\n");
    EXPECT_EQ(Dump("Software"), before);
  }
}

TEST_F(RegToolTest, ExportLeavesAnExistingFileWithoutY) {
  const std::filesystem::path file = dir() / "kept.reg";
  std::ofstream(file) << "mine";
  RegCloseKey(Create("Software\\Small"));
  // Without /y the existing file has to win: the command fails and the content stays as it was.
  RegRun run = Reg({"export", "HKCU\\Software\\Small", file.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ERROR: The file " + file.string() + " already exists; add /y to overwrite it.\n");
  EXPECT_EQ(support::ReadText(file), "mine");
  EXPECT_EQ(Reg({"export", "HKCU\\Software\\Small", file.string(), "/y"}).status, 0);
  // A key with no values still gets its section line, followed by an empty line.
  EXPECT_EQ(support::ReadText(file), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Small]\n\n");
}

// A pipe given as the file fails at once instead of waiting for a writer.
TEST_F(RegToolTest, ImportOfAPipeFails) {
  const std::filesystem::path fifo = dir() / "pipe.reg";
  // Opening a pipe to read normally blocks until someone opens it for writing, and here no one
  // does; a program that waited would be killed at the time-out and give the status -1.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  RegRun run = Reg({"import", fifo.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ERROR: Cannot read " + fifo.string() + ": permission denied.\n");
}

// Files larger than the pieces they are read and written in: lines that run across a
// piece, a single line longer than one, and data continued over thousands of lines.
TEST_F(RegToolTest, LargeFilesImportAndExportWhole) {
  // The term i / 256 shifts each run of 256 bytes by one: with seed 1, byte 0 is 1 and byte 256 is
  // 2. Without it the data would repeat every 256 bytes, and a lost or doubled piece of that size
  // could go unseen.
  auto pattern = [](std::size_t size, int seed) {
    std::vector<BYTE> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<BYTE>(i * 13 + seed + i / 256);
    return data;
  };
  reg::FileSection section{"HKEY_CURRENT_USER\\Software\\Large", false, {}};
  section.values.push_back(reg::FileValue{"wrapped", false, REG_BINARY, pattern(700000, 1)});
  // Many short lines after the long wrapped value, each with four bytes that depend on its number.
  for (int i = 0; i < 30000; ++i) {
    section.values.push_back(reg::FileValue{"v" + std::to_string(i), false, REG_DWORD, pattern(4, i)});
  }
  const std::vector<BYTE> oneLine = pattern(500000, 2);
  std::string longLine = "\"one line\"=hex(7):";
  for (BYTE b : oneLine) {
    // Two digits, a comma and the terminating zero. Each byte adds three characters, so 500000
    // bytes make a line of about 1.5 million.
    char item[4];
    std::snprintf(item, sizeof item, "%02X,", b);
    longLine += item;
  }
  // Turns the last comma into the end of the line; left in place it would stand after the final
  // byte.
  longLine.back() = '\n';
  auto formatted = reg::FormatSection(section);
  ASSERT_TRUE(formatted);
  const std::filesystem::path file = dir() / "large.reg";
  // The long line goes in after the section's header, and is exported last.
  const std::size_t afterHeader = formatted->find('\n') + 1;
  std::ofstream(file) << reg::kFileHeader << formatted->substr(0, afterHeader) << longLine
                      << formatted->substr(afterHeader);
  RegRun run = Reg({"import", file.string()});
  ASSERT_EQ(run.status, 0) << run.err;

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Large", 0, KEY_READ, &key), ERROR_SUCCESS);
  // Three samples: the value wrapped over many lines, the one on a single line, and the last of
  // the 30000, which shows that the file was read to its end.
  for (const auto& [name, expected] : {std::pair{"wrapped", section.values[0].data}, std::pair{"one line", oneLine},
                                       std::pair{"v29999", section.values.back().data}}) {
    std::vector<BYTE> data(expected.size());
    DWORD size = static_cast<DWORD>(data.size());
    EXPECT_EQ(RegQueryValueExA(key, name, nullptr, nullptr, data.data(), &size), ERROR_SUCCESS) << name;
    EXPECT_EQ(data, expected) << name;
  }
  RegCloseKey(key);

  // The long line came first among the values in the imported file, so it has to come first in the
  // expected export as well.
  section.values.insert(section.values.begin(), reg::FileValue{"one line", false, 7, oneLine});
  const std::string exported = (dir() / "exported.reg").string();
  ASSERT_EQ(Reg({"export", "HKCU\\Software\\Large", exported}).status, 0);
  const std::string text = support::ReadText(exported);
  ASSERT_GT(text.size(), 3u << 20);
  // Compared as a plain condition, so a mismatch does not print megabytes of text.
  EXPECT_TRUE(text == std::string(reg::kFileHeader) + *reg::FormatSection(section));
}

// Keys far deeper than any recursion could follow export and query whole.
TEST_F(RegToolTest, DeepTreesExportAndQuery) {
  std::string path = "Software\\Deep";
  RegCloseKey(Create(path.c_str()));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  constexpr int kDepth = 3000;
  for (int i = 0; i < kDepth; ++i) {
    HKEY child = nullptr;
    // Each key is made relative to its parent's handle, so no call gets a path of more than one
    // letter. The parent is closed once the child is open, which keeps two handles at most.
    ASSERT_EQ(RegCreateKeyA(key, "d", &child), ERROR_SUCCESS);
    RegCloseKey(key);
    key = child;
  }
  Set(key, "bottom", REG_DWORD, {7, 0, 0, 0});
  RegCloseKey(key);
  const std::string file = (dir() / "deep.reg").string();
  ASSERT_EQ(Reg({"export", "HKCU\\Software\\Deep", file}).status, 0);
  const std::string text = support::ReadText(file);
  std::string bottom = "[HKEY_CURRENT_USER\\Software\\Deep";
  // Adds 3000 times two characters, so the path of the deepest key is over 6000 characters long.
  for (int i = 0; i < kDepth; ++i) bottom += "\\d";
  // The section line has to be followed directly by the value, so the deepest key is written with
  // its full path and its data.
  EXPECT_NE(text.find(bottom + "]\n\"bottom\"=dword:00000007\n"), std::string::npos);
  RegRun query = Reg({"query", "HKCU\\Software\\Deep", "/s", "/v", "bottom"});
  EXPECT_EQ(query.status, 0) << query.err;
  // Dropping the first character removes the bracket, which query output does not have. With /s
  // and /v the search has to reach the one value at the very bottom.
  EXPECT_NE(query.out.find(bottom.substr(1) + "\n    bottom    REG_DWORD    0x7\n"), std::string::npos);
}

}  // namespace
