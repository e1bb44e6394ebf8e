/*
 * Exercises the registry calls, which keep their keys and values in a SQLite file, registry.db, in
 * the test's root folder. A test makes or opens keys, passes the handles to the set, query,
 * enumerate and delete calls, and compares the codes and bytes with what Windows programs rely on.
 * Later tests reach below the calls: they damage or lock the file, group writes in transactions,
 * and let threads and processes write together. ResetRegistryForTesting drops the state held in
 * memory; it has to run before a fork, and tests that use it forget their old handles.
 */
#include "win/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "layer/registry_testing.h"
#include "layer/registry_transaction.h"
#include "layer/registry_tree.h"
#include "test_root.h"

namespace {

// Takes a string_view, so zeros inside the text survive when the caller gives a length; no closing
// zero is added.
std::vector<BYTE> Bytes(std::string_view s) { return std::vector<BYTE>(s.begin(), s.end()); }
// The data of a string as programs normally store it, with its closing zero: "one" becomes 4
// bytes.
std::vector<BYTE> StringData(std::string_view s) {
  std::vector<BYTE> data = Bytes(s);
  data.push_back(0);
  return data;
}

// Keeps a list of the handles its helpers hand out, so tests need not close them one by one even
// when an assertion leaves early.
class RegistryTest : public FreshRoot {
 protected:
  // Handles are closed before the base tears down. The results are ignored, because some tests
  // close a key themselves or reset the registry under it.
  void TearDown() override {
    for (HKEY key : open_) RegCloseKey(key);
    FreshRoot::TearDown();
  }

  // Uses EXPECT because an ASSERT can only return from a void function. After a failure the handle
  // stays null and goes on the list all the same; closing null is merely refused.
  HKEY Create(const char* path, HKEY root = HKEY_CURRENT_USER) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS)
        << path;
    open_.push_back(key);
    return key;
  }
  // Returns the code instead of checking it, since many tests want the failure. Only a successful
  // open puts a handle on the list, and the key is opened for reading.
  LONG Open(const char* path, HKEY* key, HKEY root = HKEY_CURRENT_USER) {
    LONG rc = RegOpenKeyExA(root, path, 0, KEY_READ, key);
    if (rc == ERROR_SUCCESS) open_.push_back(*key);
    return rc;
  }
  // A failed ASSERT leaves this helper only, not the test that called it; the test goes on and is
  // still marked as failed.
  static void Set(HKEY key, const char* name, DWORD type, const std::vector<BYTE>& data) {
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  }
  // Collects names until the first call that does not succeed, so an error in the middle looks
  // like a shorter list.
  static std::vector<std::string> SubkeyNames(HKEY key) {
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) names.emplace_back(name);
    return names;
  }
  // The size is both input and output: it comes back as the length of the name just read. It is
  // therefore set anew at each step; otherwise, after "mid" had left 3 in it, a longer name would
  // be refused as too big.
  static std::vector<std::string> ValueNames(HKEY key) {
    std::vector<std::string> names;
    char name[256];
    DWORD size = sizeof name;
    for (DWORD i = 0; RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, size = sizeof name) {
      names.emplace_back(name);
    }
    return names;
  }

  // Tests that close a handle or reset the registry take it off this list themselves, so that
  // TearDown deals only with handles that still mean something.
  std::vector<HKEY> open_;
};

// The first create builds Software, Oruma and Saved as needed, and the disposition tells a new key
// from one that was found. Oruma must then be open to anyone although it was never created by
// name.
TEST_F(RegistryTest, CreateMakesIntermediateKeysAndReportsDisposition) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Oruma\\Saved", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Oruma\\Saved", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);

  HKEY opened = nullptr;
  EXPECT_EQ(Open("Software\\Oruma", &opened), ERROR_SUCCESS);
  // A missing key, and one that exists only under the other root, are both simply not found; the
  // two roots share no tree.
  EXPECT_EQ(Open("Software\\Missing", &opened), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Open("Software\\Oruma", &opened, HKEY_LOCAL_MACHINE), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  // A doubled backslash makes an empty name in the middle of the path, which is an invalid
  // parameter and not a key that is missing.
  EXPECT_EQ(Open("Software\\\\Oruma", &opened), static_cast<LONG>(ERROR_INVALID_PARAMETER));

  // The short forms give back the same handle for an empty subkey.
  HKEY oruma = nullptr;
  ASSERT_EQ(Open("Software\\Oruma", &oruma), ERROR_SUCCESS);
  // The handle in "same" is not put on the list: it equals "oruma", which is already there, and
  // would be closed twice.
  HKEY same = nullptr;
  EXPECT_EQ(RegOpenKeyA(oruma, "", &same), ERROR_SUCCESS);
  EXPECT_EQ(same, oruma);
  EXPECT_EQ(RegCreateKeyA(oruma, nullptr, &same), ERROR_SUCCESS);
  EXPECT_EQ(same, oruma);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  HKEY key = Create("Control Panel\\Screen Saver.Oruma");
  Set(key, "Active", REG_SZ, StringData("one"));
  // Written under another spelling, this must hit the first value: "two" replaces "one", and the
  // name listed later is still "Active".
  Set(key, "ACTIVE", REG_SZ, StringData("two"));

  HKEY same = nullptr;
  ASSERT_EQ(Open("CONTROL PANEL\\screen saver.ORUMA", &same), ERROR_SUCCESS);
  char data[16] = {};
  DWORD size = sizeof data;
  ASSERT_EQ(RegQueryValueExA(same, "active", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
  EXPECT_STREQ(data, "two");
  EXPECT_EQ(ValueNames(same), std::vector<std::string>{"Active"});

  // Opens the existing keys in spite of the different case and adds only Sub; a second "Screen
  // Saver" key in the list below would show that the path had been matched by its exact letters.
  Create("CONTROL PANEL\\Screen Saver.Oruma\\Sub");
  HKEY panel = nullptr;
  ASSERT_EQ(Open("control panel", &panel), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(panel), std::vector<std::string>{"Screen Saver.Oruma"});
  HKEY user = HKEY_CURRENT_USER;
  EXPECT_EQ(SubkeyNames(user).size(), 2u);  // "Control Panel" and the seeded "Software"
}

// Upper-case folding decides the order of names with signs: in A_B against ALPHA, '_' (0x5F) is
// above 'L' (0x4C), so "alpha" comes first. Folding to lower case would turn that round, since 'l'
// is 0x6C, and even put "a_b" before "aab".
TEST_F(RegistryTest, SubkeysEnumerateInCaseInsensitiveOrder) {
  HKEY saved = Create("Saved");
  for (const char* name : {"gamma", "[D] Bezier", "Beta", "alpha", "Delta", "a_b", "aab"}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(saved, name, &key), ERROR_SUCCESS);
    // This key came straight from the API and is not on the fixture's list, so it is closed here.
    RegCloseKey(key);
  }
  // Upper-case comparison, as Windows sorts: '_' and '[' come after the letters.
  EXPECT_EQ(SubkeyNames(saved),
            (std::vector<std::string>{"aab", "alpha", "a_b", "Beta", "Delta", "gamma", "[D] Bezier"}));
}

TEST_F(RegistryTest, ValuesEnumerateInCreationOrderAndKeepTheirPlaceWhenOverwritten) {
  HKEY key = Create("Order");
  for (const char* name : {"zeta", "Alpha", "mid"}) Set(key, name, REG_DWORD, {1, 0, 0, 0});
  // Overwriting changes type, size and bytes, but neither the place in the order nor the spelling
  // "Alpha".
  Set(key, "ALPHA", REG_BINARY, {7, 7});
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"zeta", "Alpha", "mid"}));
  ASSERT_EQ(RegDeleteValueA(key, "zeta"), ERROR_SUCCESS);
  // After a delete the same name is a new value: it goes to the end and takes the new spelling
  // "Zeta".
  Set(key, "Zeta", REG_DWORD, {2, 0, 0, 0});
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"Alpha", "mid", "Zeta"}));
  EXPECT_EQ(RegDeleteValueA(key, "zeta"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "zeta"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

// Large data takes another way into the database (written in place): the same bytes come
// back, overwritten and rolled back alike.
TEST_F(RegistryTest, LargeValuesKeepTheirBytes) {
  HKEY key = Create("Large");
  // The byte at i is i * 7 + seed + i / 251, cut to 8 bits. The last term keeps the pattern from
  // repeating every 256 bytes: with seed 1, byte 0 is 1 and byte 256 is 2, so a block written at a
  // wrong offset does not match. The seed tells one write from the next.
  auto pattern = [](std::size_t size, int seed) {
    std::vector<BYTE> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<BYTE>(i * 7 + seed + i / 251);
    return data;
  };
  // Asks for the size without a buffer, then reads into one of just that size, which binary data
  // requires.
  auto read = [&](const char* name) {
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    std::vector<BYTE> data(size);
    EXPECT_EQ(RegQueryValueExA(key, name, nullptr, nullptr, data.data(), &size), ERROR_SUCCESS);
    return data;
  };
  // The sizes lie one byte below 64 KiB, exactly on it and far above, so both sides of that border
  // are written and read.
  for (std::size_t size : {std::size_t{64 * 1024 - 1}, std::size_t{64 * 1024}, std::size_t{300000}}) {
    SCOPED_TRACE(size);
    Set(key, "new", REG_BINARY, pattern(size, 1));
    EXPECT_EQ(read("new"), pattern(size, 1));
    Set(key, "NEW", REG_BINARY, pattern(size, 2));  // overwritten in its row
    EXPECT_EQ(read("new"), pattern(size, 2));
    // Overwrites with a different length: 65,535 grows to 102,767 and 300,000 shrinks to 220,000,
    // so neither an old tail nor a missing one goes unseen.
    Set(key, "new", REG_BINARY, pattern(size / 2 + 70000, 3));
    EXPECT_EQ(read("new"), pattern(size / 2 + 70000, 3));
    ASSERT_EQ(RegDeleteValueA(key, "new"), ERROR_SUCCESS);
  }
  Set(key, "kept", REG_BINARY, pattern(100000, 4));
  // The transaction below overwrites this value with longer data and adds another; its error code
  // must bring back the 100,000 old bytes and leave no trace of "gone".
  EXPECT_EQ(layer::RunRegistryTransaction([&]() -> LONG {
              Set(key, "kept", REG_BINARY, pattern(200000, 5));
              Set(key, "gone", REG_BINARY, pattern(200000, 6));
              return static_cast<LONG>(ERROR_INVALID_FUNCTION);
            }),
            static_cast<LONG>(ERROR_INVALID_FUNCTION));
  EXPECT_EQ(read("kept"), pattern(100000, 4));
  EXPECT_EQ(RegQueryValueExA(key, "gone", nullptr, nullptr, nullptr, nullptr), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

// Records a walk as lines: "[path]" for a key, "name=type:bytes" for a value.
class TreeLog : public layer::RegistryTreeVisitor {
 public:
  // Counts the item and ends the walk, by returning false, when the count reaches stopAt. The item
  // that stops the walk has already been recorded.
  bool OnKey(std::string_view path) override {
    lines.push_back("[" + std::string(path) + "]");
    return ++items != stopAt;
  }
  // The view is copied into a string during the call, so the log does not depend on the viewed
  // memory afterwards.
  bool OnValue(const layer::RegistryValueView& value) override {
    lines.push_back(std::string(value.name) + "=" + std::to_string(value.type) + ":" +
                    std::string(value.data.begin(), value.data.end()));
    // Tries a registry call from within the walk and keeps its code for the test; the walk itself
    // is not told.
    if (callBack) {
      HKEY key = nullptr;
      nested = RegOpenKeyExA(HKEY_CURRENT_USER, "Tree", 0, KEY_READ, &key);
    }
    return ++items != stopAt;
  }
  std::vector<std::string> lines;
  int items = 0;
  // The count starts at 0 and only rises, so -1 is not reached and the walk runs to its end.
  int stopAt = -1;
  bool callBack = false;
  LONG nested = ERROR_SUCCESS;
};

TEST_F(RegistryTest, WalkVisitsATreeInEnumerationOrder) {
  HKEY top = Create("Tree");
  // Made as "z" and then the nameless value, and listed in that order, as values follow creation;
  // the subkeys made below as b, A, c come out sorted.
  Set(top, "z", REG_SZ, StringData("1"));
  Set(top, "", REG_BINARY, Bytes("d"));
  for (const char* path : {"b\\deeper", "A", "c"}) {
    HKEY key = Create((std::string("Tree\\") + path).c_str());
    Set(key, "v", REG_BINARY, Bytes(path));
  }
  TreeLog log;
  ASSERT_EQ(layer::WalkRegistryTree(HKEY_CURRENT_USER, "Tree", log), ERROR_SUCCESS);
  // The starting key has the empty path "[]", and paths are relative to it. A key's values come
  // before its subkeys, and a subkey's whole branch before its next neighbour: b, b\deeper, then
  // c. The "z" line ends in a zero byte because StringData stored one, and "[b]" has no value
  // line, as it was only made on the way to "deeper".
  EXPECT_EQ(log.lines, (std::vector<std::string>{"[]", "z=1:1" + std::string(1, '\0'), "=3:d", "[A]", "v=3:A", "[b]",
                                                 "[b\\deeper]", "v=3:b\\deeper", "[c]", "v=3:c"}));

  // The same tree reached by a handle and a null path gives the same lines, so the paths do not
  // depend on how the walk was started.
  TreeLog fromHandle;
  ASSERT_EQ(layer::WalkRegistryTree(top, nullptr, fromHandle), ERROR_SUCCESS);
  EXPECT_EQ(fromHandle.lines, log.lines);
  TreeLog missing;
  EXPECT_EQ(layer::WalkRegistryTree(HKEY_CURRENT_USER, "Tree\\nothing", missing),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  // The error comes back before the visitor has seen a single key.
  EXPECT_TRUE(missing.lines.empty());
}

TEST_F(RegistryTest, WalkEndsWhenTheVisitorSaysSoAndRefusesCallsFromIt) {
  HKEY top = Create("Tree");
  Set(top, "a", REG_DWORD, {1, 0, 0, 0});
  Set(top, "b", REG_DWORD, {2, 0, 0, 0});
  Create("Tree\\sub");
  TreeLog stopped;
  // The walk ends after "[]" and the value a. A stop asked for by the visitor counts as success,
  // not as an error.
  stopped.stopAt = 2;
  EXPECT_EQ(layer::WalkRegistryTree(top, nullptr, stopped), ERROR_SUCCESS);
  EXPECT_EQ(stopped.lines.size(), 2u);

  // A registry call from inside the walk would disturb it: it fails, and the walk goes on.
  TreeLog calling;
  calling.callBack = true;
  EXPECT_EQ(layer::WalkRegistryTree(top, nullptr, calling), ERROR_SUCCESS);
  EXPECT_EQ(calling.nested, static_cast<LONG>(ERROR_BUSY));
  // The refused calls cost the walk nothing: "[]", a, b and "[sub]" are all there.
  EXPECT_EQ(calling.lines.size(), 4u);
  // Once the walk is over, the registry takes calls again; a busy mark left behind would fail this
  // open.
  HKEY again = nullptr;
  EXPECT_EQ(Open("Tree\\sub", &again), ERROR_SUCCESS);
}

TEST_F(RegistryTest, DefaultValueIsTheNullOrEmptyName) {
  HKEY key = Create("Oruma");
  // Given a subkey, this call makes it and sets its default value. The size argument is 0 and has
  // no effect: the text is measured, and 11 characters with their zero give the 12 bytes read
  // below.
  ASSERT_EQ(RegSetValueA(key, "DefaultIcon", REG_SZ, "Oruma.SCR,2", 0), ERROR_SUCCESS);
  HKEY icon = nullptr;
  ASSERT_EQ(Open("Oruma\\DefaultIcon", &icon), ERROR_SUCCESS);
  char data[32];
  DWORD type = 0;
  DWORD size = sizeof data;
  ASSERT_EQ(RegQueryValueExA(icon, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 12u);
  EXPECT_STREQ(data, "Oruma.SCR,2");
  // The previous query left 12 in size, so it is set back to the full buffer before each new one.
  size = sizeof data;
  ASSERT_EQ(RegQueryValueExA(icon, "", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(icon), std::vector<std::string>{""});

  Set(key, "", REG_SZ, StringData("x"));
  // Null and "" name the same value: "y" replaces "x", and the key still lists a single value.
  ASSERT_EQ(RegSetValueA(key, nullptr, REG_SZ, "y", 0), ERROR_SUCCESS);
  size = sizeof data;
  ASSERT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
  EXPECT_STREQ(data, "y");
  EXPECT_EQ(ValueNames(key).size(), 1u);
  ASSERT_EQ(RegDeleteValueA(key, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, nullptr, nullptr), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryTest, ValuesKeepTypeCodeAndExactBytes) {
  HKEY key = Create("Types");
  // Data the registry must not tidy up: a string without its zero, one with zeros inside, empty
  // data, and a type code that matches no known type. Each must come back with the same code and
  // the same bytes.
  const std::vector<std::pair<DWORD, std::vector<BYTE>>> cases = {
      {REG_SZ, Bytes(std::string("no zero"))},
      {REG_SZ, Bytes(std::string("a\0b\0", 4))},
      {REG_BINARY, {}},
      {REG_BINARY, {0, 255, 0, 128}},
      {REG_DWORD, {0x1e, 0, 0, 0}},
      {REG_MULTI_SZ, Bytes(std::string("a\0bc\0\0", 6))},
      {0x12345678u, {1, 2, 3}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Set(key, ("v" + std::to_string(i)).c_str(), cases[i].first, cases[i].second);
  }
  layer::ResetRegistryForTesting();  // read back from the file, not from anything in memory
  // A new handle is needed, as the reset has dropped the state that the old one belonged to.
  HKEY reopened = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Types", 0, KEY_READ, &reopened), ERROR_SUCCESS);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::array<BYTE, 64> data{};
    DWORD type = 0;
    // The size passed is exactly the stored one, because a larger buffer for binary data is
    // refused, as the query table below shows. For the empty value this is 0.
    DWORD size = static_cast<DWORD>(cases[i].second.size());
    std::string name = "v" + std::to_string(i);
    ASSERT_EQ(RegQueryValueExA(reopened, name.c_str(), nullptr, &type, data.data(), &size), ERROR_SUCCESS) << name;
    EXPECT_EQ(type, cases[i].first) << name;
    EXPECT_EQ(std::vector<BYTE>(data.begin(), data.begin() + size), cases[i].second) << name;
  }
  RegCloseKey(reopened);
}

// One row of the table: what is stored, how large the reading buffer claims to be, the code
// expected, the size reported back and whether the buffer may be touched.
struct QueryCase {
  const char* what;
  DWORD type;
  std::vector<BYTE> stored;
  DWORD bufferSize;
  LONG result;
  DWORD reportedSize;
  bool bufferWritten;
};

class QueryBufferTest : public RegistryTest, public ::testing::WithParamInterface<QueryCase> {};

// Each row stores one value and reads it into a buffer prefilled with 0xcc. On refusal all 16
// bytes must still hold that mark, so a partial copy is caught. Type and true size are reported in
// either case, which lets a caller try again with the right buffer.
TEST_P(QueryBufferTest, ReadsOnlyIntoAFittingBuffer) {
  const QueryCase& c = GetParam();
  HKEY key = Create("Query");
  Set(key, "v", c.type, c.stored);
  std::array<BYTE, 16> buffer;
  buffer.fill(0xcc);
  DWORD type = 0;
  DWORD size = c.bufferSize;
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, buffer.data(), &size), c.result);
  EXPECT_EQ(type, c.type);
  EXPECT_EQ(size, c.reportedSize);
  if (c.bufferWritten) {
    EXPECT_TRUE(std::equal(c.stored.begin(), c.stored.end(), buffer.begin()));
  } else {
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](BYTE b) { return b == 0xcc; }));
  }
}

// Four bytes with the closing zero, so the string rows expect a reported size of 4.
const BYTE kText[] = {'a', 'b', 'c', 0};
// A buffer that is too small gives ERROR_MORE_DATA for any of the types tried. One that is too
// large is accepted for strings only; for binary and DWORD data it gives ERROR_INVALID_DATA, so 2
// stored bytes read as a 4-byte number fail instead of leaving half of it unset.
INSTANTIATE_TEST_SUITE_P(
    Table, QueryBufferTest,
    ::testing::Values(
        QueryCase{"FourByteReadOfTwoByteValue", REG_BINARY, {1, 2}, 4, ERROR_INVALID_DATA, 2, false},
        QueryCase{"TwoByteReadOfFourByteValue", REG_BINARY, {1, 2, 3, 4}, 2, ERROR_MORE_DATA, 4, false},
        QueryCase{"ExactBinary", REG_BINARY, {1, 2, 3, 4}, 4, ERROR_SUCCESS, 4, true},
        QueryCase{"DwordIntoLargerBuffer", REG_DWORD, {1, 0, 0, 0}, 8, ERROR_INVALID_DATA, 4, false},
        QueryCase{"EmptyBinaryIntoBuffer", REG_BINARY, {}, 4, ERROR_INVALID_DATA, 0, false},
        QueryCase{"StringIntoLargerBuffer", REG_SZ, {kText, kText + 4}, 10, ERROR_SUCCESS, 4, true},
        QueryCase{"StringTooSmall", REG_SZ, {kText, kText + 4}, 3, ERROR_MORE_DATA, 4, false},
        QueryCase{"ExpandStringIntoLargerBuffer", REG_EXPAND_SZ, {kText, kText + 4}, 16, ERROR_SUCCESS, 4, true}),
    [](const ::testing::TestParamInfo<QueryCase>& param) { return param.param.what; });

// Without a buffer the call only reports, whatever size held before; this is the first half of the
// usual two-step read.
TEST_F(RegistryTest, QueryWithoutBufferReportsTypeAndSize) {
  HKEY key = Create("Query");
  Set(key, "v", REG_BINARY, {1, 2});
  DWORD type = 0;
  DWORD size = 0;
  ASSERT_EQ(RegQueryValueExA(key, "v", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, &type, nullptr, &size), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  BYTE data[2];
  // A buffer without a size is refused, for the call could not know how much room there is.
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, data, nullptr), static_cast<LONG>(ERROR_INVALID_PARAMETER));
}

TEST_F(RegistryTest, StringStoredWithoutZeroIsTerminatedInALargerBuffer) {
  HKEY key = Create("Query");
  Set(key, "v", REG_SZ, Bytes("abc"));
  char data[8];
  // The buffer is filled with 'x' so that a zero after "abc" can only come from the call.
  std::memset(data, 'x', sizeof data);
  DWORD size = sizeof data;
  ASSERT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
  // The size stays at the 3 stored bytes; the added zero is a help for the reader and is not
  // counted.
  EXPECT_EQ(size, 3u);
  EXPECT_STREQ(data, "abc");
}

// On the way in the size counts the room including the zero, on the way out the length without it:
// "abcd" needs 5 and reports 4. A loop that reuses the variable must therefore set it again.
TEST_F(RegistryTest, EnumerationNameBuffersCountCharactersWithoutTheZero) {
  HKEY key = Create("Enum");
  Create("Enum\\abcd");
  Set(key, "wxyz", REG_BINARY, {1, 2, 3});

  char name[8];
  DWORD size = 4;  // no room for the zero
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), static_cast<LONG>(ERROR_MORE_DATA));
  EXPECT_EQ(RegEnumKeyA(key, 0, name, 4), static_cast<LONG>(ERROR_MORE_DATA));
  size = 5;
  ASSERT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(size, 4u);
  EXPECT_STREQ(name, "abcd");
  // Index 1 lies past the only subkey. With ample room the answer must be the end of the list and
  // not a size error.
  size = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(key, 1, name, &size, nullptr, nullptr, nullptr, nullptr),
            static_cast<LONG>(ERROR_NO_MORE_ITEMS));

  size = 4;
  EXPECT_EQ(RegEnumValueA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), static_cast<LONG>(ERROR_MORE_DATA));
  size = 5;
  DWORD type = 0;
  // The name fits but the data does not: 3 bytes are stored and there is room for 2, so the call
  // asks for more and reports the 3 it needs.
  BYTE data[2];
  DWORD dataSize = sizeof data;
  EXPECT_EQ(RegEnumValueA(key, 0, name, &size, nullptr, &type, data, &dataSize), static_cast<LONG>(ERROR_MORE_DATA));
  EXPECT_EQ(dataSize, 3u);
  // Enumeration takes a buffer far larger than the binary value, where RegQueryValueExA would
  // answer ERROR_INVALID_DATA.
  BYTE big[128];
  dataSize = sizeof big;
  size = 5;
  ASSERT_EQ(RegEnumValueA(key, 0, name, &size, nullptr, &type, big, &dataSize), ERROR_SUCCESS);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(dataSize, 3u);
  size = sizeof name;
  EXPECT_EQ(RegEnumValueA(key, 1, name, &size, nullptr, nullptr, nullptr, nullptr),
            static_cast<LONG>(ERROR_NO_MORE_ITEMS));
}

// Name lengths are in characters without a zero, so "abcdef" and "longer" both give 6. The largest
// data is the 5 bytes of "x", since "hi" with its zero takes only 3. The lengths come from
// different entries and need not belong to one value.
TEST_F(RegistryTest, QueryInfoKeyCountsAndMaxima) {
  HKEY key = Create("Info");
  Create("Info\\ab");
  Create("Info\\abcdef");
  Set(key, "x", REG_BINARY, {1, 2, 3, 4, 5});
  Set(key, "longer", REG_SZ, StringData("hi"));
  DWORD subkeys = 0, maxSubkey = 0, values = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values, &maxName, &maxData,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 2u);
  EXPECT_EQ(maxSubkey, 6u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(maxName, 6u);
  EXPECT_EQ(maxData, 5u);
}

TEST_F(RegistryTest, DeleteKeyRefusesKeysWithSubkeys) {
  Create("Saved\\Set\\Modules");
  HKEY saved = Create("Saved");
  // "Set" still holds Modules, so it is refused. The next two deletes go from the inside out, the
  // first by a path in another spelling, and then both succeed.
  EXPECT_EQ(RegDeleteKeyA(saved, "Set"), static_cast<LONG>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RegDeleteKeyA(saved, "set\\MODULES"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(saved, "Set"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(saved, "Set"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  // An empty subkey would mean the root itself, which cannot be deleted.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), static_cast<LONG>(ERROR_ACCESS_DENIED));
}

TEST_F(RegistryTest, DeleteTreeRemovesEverythingBelow) {
  HKEY set = Create("Saved\\Set");
  Set(set, "Priority", REG_BINARY, {1, 0, 0, 0});
  Set(Create("Saved\\Set\\Modules\\Bezier"), "Control0", REG_BINARY, {5, 0, 0, 0});
  Create("Saved\\Set\\Palette");
  Create("Saved\\Other");

  // With a null subkey the contents go but the key stays, so the handle still works for the two
  // checks that follow and for new keys below it.
  ASSERT_EQ(RegDeleteTreeA(set, nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(SubkeyNames(set).empty());
  EXPECT_TRUE(ValueNames(set).empty());

  Create("Saved\\Set\\Modules\\Star");
  HKEY saved = Create("Saved");
  // With a subkey named, that key goes as well: only its neighbour "Other" remains, and a second
  // call finds nothing.
  ASSERT_EQ(RegDeleteTreeA(saved, "SET"), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(saved), std::vector<std::string>{"Other"});
  EXPECT_EQ(RegDeleteTreeA(saved, "Set"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryTest, HandleOfADeletedKeyReportsKeyDeleted) {
  HKEY inner = Create("Gone\\Inner");
  Set(inner, "v", REG_BINARY, {1});
  // The tree is deleted while a handle into it is still open.
  ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Gone"), ERROR_SUCCESS);
  // Making a key of the same name again does not revive the old handle.
  Create("Gone\\Inner");
  // Reading, writing, enumerating and creating below the old handle all give this same code. Were
  // handles matched by path, the key made again above would answer in place of the deleted one.
  const LONG deleted = static_cast<LONG>(ERROR_KEY_DELETED);
  BYTE data[1];
  DWORD size = sizeof data;
  EXPECT_EQ(RegQueryValueExA(inner, "v", nullptr, nullptr, data, &size), deleted);
  EXPECT_EQ(RegSetValueExA(inner, "v", 0, REG_BINARY, data, 1), deleted);
  EXPECT_EQ(RegEnumKeyA(inner, 0, reinterpret_cast<char*>(data), 1), deleted);
  HKEY sub = nullptr;
  EXPECT_EQ(RegCreateKeyExA(inner, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), deleted);
  // Closing is the one thing that still succeeds, so a program can always give its handle back.
  EXPECT_EQ(RegCloseKey(inner), ERROR_SUCCESS);
  // Already closed, so it is taken off the list before TearDown would close it again.
  open_.erase(std::find(open_.begin(), open_.end(), inner));
}

TEST_F(RegistryTest, StaleAndForeignHandlesAreRefused) {
  HKEY key = Create("Handles");
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The closed key was the only handle on the list.
  open_.clear();
  int local = 0;
  const LONG invalid = static_cast<LONG>(ERROR_INVALID_HANDLE);
  // Four values that are no open key: a handle just closed, null, the address of a local variable
  // and a bare number cast to a handle. Each call must refuse each of them with the same code.
  for (HKEY bad : {key, static_cast<HKEY>(nullptr), reinterpret_cast<HKEY>(&local),
                   reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u))}) {
    BYTE data[4] = {};
    DWORD size = sizeof data;
    HKEY result = nullptr;
    EXPECT_EQ(RegCloseKey(bad), invalid);
    EXPECT_EQ(RegQueryValueExA(bad, "v", nullptr, nullptr, data, &size), invalid);
    EXPECT_EQ(RegSetValueExA(bad, "v", 0, REG_BINARY, data, 4), invalid);
    EXPECT_EQ(RegOpenKeyExA(bad, "x", 0, KEY_READ, &result), invalid);
    EXPECT_EQ(RegDeleteTreeA(bad, nullptr), invalid);
  }
  // The predefined roots are not opened, so closing one succeeds and changes nothing.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ShellFoldersAreSeededAndMade) {
  HKEY folders = nullptr;
  // A fresh root already has this key without the test creating it, and the folders its values
  // name must exist on the drive too.
  ASSERT_EQ(Open("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", &folders), ERROR_SUCCESS);
  for (auto [name, expected] : {std::pair{"Desktop", "C:\\WINDOWS\\Desktop"},
                                std::pair{"Startup", "C:\\WINDOWS\\Start Menu\\Programs\\StartUp"}}) {
    char data[MAX_PATH] = {};
    DWORD type = 0;
    DWORD size = sizeof data;
    ASSERT_EQ(RegQueryValueExA(folders, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(data, expected);
  }
  EXPECT_TRUE(std::filesystem::is_directory(driveC() / "WINDOWS" / "Desktop"));
  EXPECT_TRUE(std::filesystem::is_directory(driveC() / "WINDOWS" / "Start Menu" / "Programs" / "StartUp"));

  // A value deleted on purpose stays deleted.
  HKEY writable = Create("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
  ASSERT_EQ(RegDeleteValueA(writable, "Startup"), ERROR_SUCCESS);
  // The reset makes the next call start from the file again. If seeding ran at each start and not
  // just for a new registry, "Startup" would be back.
  layer::ResetRegistryForTesting();
  open_.clear();
  ASSERT_EQ(Open("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", &folders), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(folders, "Startup", nullptr, nullptr, nullptr, nullptr),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

// Writers in separate processes and threads: every write lands.
void WriteValues(const char* prefix, int count) {
  // Runs in child processes and threads, so it makes no test assertions: a failure simply ends the
  // writing, and the count taken afterwards falls short. Each caller opens its own handle.
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  for (int i = 0; i < count; ++i) {
    // The prefix keeps the writers' names apart, so no write replaces another's and the totals
    // simply add up.
    std::string name = prefix + std::to_string(i);
    DWORD value = static_cast<DWORD>(i);
    if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4) != ERROR_SUCCESS) break;
  }
  RegCloseKey(key);
}

// Gives 0 when the key cannot be opened, so a missing key looks like an empty one and fails the
// expected totals.
DWORD ValueCount(const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD values = 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(key);
  return values;
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  Create("Shared");
  layer::ResetRegistryForTesting();  // no connection may cross the fork
  // The handles belong to the state just reset, so they are forgotten and not closed.
  open_.clear();
  std::vector<pid_t> children;
  for (const char* prefix : {"first", "second"}) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      WriteValues(prefix, 1000);
      // The child checks that its own 1,000 values are visible; the other child may have added
      // some already, hence "at least". _exit keeps it from running the parent's tests and exit
      // handlers.
      _exit(ValueCount("Shared") >= 1000 ? 0 : 1);
    }
    children.push_back(pid);
  }
  // Both children must have ended before the values are counted, and a bad exit code tells a
  // failed child from a lost write.
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Two writers with 1,000 names each; anything less means that one process overwrote the work of
  // the other.
  EXPECT_EQ(ValueCount("Shared"), 2000u);
}

TEST_F(RegistryTest, ThreadsWritingAtOnceLoseNothing) {
  std::vector<std::thread> threads;
  // The key does not exist yet, so the four threads also compete in creating it; the total of 400
  // requires that they all end up in the same key.
  for (const char* prefix : {"a", "b", "c", "d"}) threads.emplace_back(WriteValues, prefix, 100);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(ValueCount("Shared"), 400u);
}

// The buffer gets the file's full size first, so the comparison covers each byte, zeros included.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(std::filesystem::file_size(path), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

TEST_F(RegistryTest, CorruptFileFailsCallsWithOneMessageAndStaysUntouched) {
  // The bad file must be in place before the first registry call, which would otherwise create a
  // good one.
  std::filesystem::create_directories(root());
  const std::filesystem::path file = root() / "registry.db";
  // Longer than 4,096 bytes and without any SQLite header, so it is rejected for its contents and
  // not for being short.
  const std::string garbage = std::string(4096, 'G') + "this is no database";
  std::ofstream(file, std::ios::binary) << garbage;

  ::testing::internal::CaptureStderr();
  HKEY key = nullptr;
  const LONG corrupt = static_cast<LONG>(ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Oruma", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      corrupt);
  // Later calls fail with the same code, also the write directly on a root handle, which needs no
  // key to be opened first.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), corrupt);
  BYTE data[4] = {1, 2, 3, 4};
  EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "v", 0, REG_BINARY, data, 4), corrupt);
  std::string messages = ::testing::internal::GetCapturedStderr();

  // An exact comparison: three failed calls, but one line on stderr. A program that keeps trying
  // would otherwise flood it.
  EXPECT_EQ(messages, "registry: " + file.string() + ": file is not a database\n");
  EXPECT_EQ(ReadFile(file), garbage);
}

// Another program's SQLite database where the registry should be: the calls fail with the
// message, and the file is left byte for byte as it was, its mode too.
TEST_F(RegistryTest, AnotherProgramsDatabaseIsLeftAsItWas) {
  std::filesystem::create_directories(root());
  const std::filesystem::path file = root() / "registry.db";
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // This is a valid SQLite file with a table of its own, so opening it succeeds at first; it has
  // to be recognised as foreign by what it holds.
  ASSERT_EQ(
      sqlite3_exec(other, "CREATE TABLE notes(text); INSERT INTO notes VALUES('mine');", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(other);
  ::chmod(file.c_str(), 0644);
  // Taken after the other connection is closed, when its data has reached the file.
  const std::string before = ReadFile(file);

  ::testing::internal::CaptureStderr();
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), static_cast<LONG>(ERROR_REGISTRY_CORRUPT));
  const std::string messages = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("file is not a database"), std::string::npos) << messages;
  EXPECT_EQ(ReadFile(file), before);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The registry keeps its own files at 0600, but must not tighten one that is not its own.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // A leftover -wal file would show that the foreign database had been switched to write-ahead
  // logging before it was recognised.
  EXPECT_FALSE(std::filesystem::exists(root() / "registry.db-wal"));
}

TEST_F(RegistryTest, WriteLockedBeyondTheTimeoutFailsAndReadsGoOn) {
  HKEY key = Create("Locked");
  Set(key, "v", REG_BINARY, {1, 2});
  const std::filesystem::path file = root() / "registry.db";

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // A second connection holds the write lock until its ROLLBACK. The registry file uses
  // write-ahead logging, so readers still see the last committed state meanwhile.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE vals SET data = data;", nullptr, nullptr, nullptr), SQLITE_OK);
  // Shortens the wait for the lock, so that the two refused writes below fail quickly.
  layer::SetRegistryBusyTimeoutForTesting(std::chrono::milliseconds(100));

  ::testing::internal::CaptureStderr();
  BYTE data[2] = {9, 9};
  EXPECT_EQ(RegSetValueExA(key, "w", 0, REG_BINARY, data, 2), static_cast<LONG>(ERROR_REGISTRY_IO_FAILED));
  EXPECT_EQ(RegDeleteValueA(key, "v"), static_cast<LONG>(ERROR_REGISTRY_IO_FAILED));
  DWORD size = sizeof data;
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, data, &size), ERROR_SUCCESS);
  // The old byte 1 shows both that reading goes on during the lock and that the failed delete
  // removed nothing.
  EXPECT_EQ(data[0], 1);
  std::string messages = ::testing::internal::GetCapturedStderr();
  // Two writes failed, and again there is a single message.
  EXPECT_EQ(messages, "registry: " + file.string() + ": database is locked\n");

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // With the lock gone the same write succeeds on the same handle, so a timeout does not spoil the
  // connection.
  EXPECT_EQ(RegSetValueExA(key, "w", 0, REG_BINARY, data, 2), ERROR_SUCCESS);
}

// Enumeration keeps a cursor per open handle; whatever happens between steps, each index
// still names the item a fresh enumeration would give.
TEST_F(RegistryTest, EnumerationByIndexStaysRightAcrossWritesAndHandles) {
  HKEY key = Create("Cursor");
  for (const char* name : {"a", "b", "c", "d"}) Set(key, name, REG_DWORD, {1, 0, 0, 0});
  for (const char* name : {"k1", "k2", "k3"}) Create((std::string("Cursor\\") + name).c_str());
  HKEY other = nullptr;
  ASSERT_EQ(Open("Cursor", &other), ERROR_SUCCESS);

  // Gives the name at an index or "rc" with the error number, so one comparison covers both
  // outcomes.
  auto valueAt = [](HKEY k, DWORD index) {
    char name[16];
    DWORD size = sizeof name;
    LONG rc = RegEnumValueA(k, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    return rc == ERROR_SUCCESS ? std::string(name) : "rc" + std::to_string(rc);
  };
  auto keyAt = [](HKEY k, DWORD index) {
    char name[16];
    LONG rc = RegEnumKeyA(k, index, name, sizeof name);
    return rc == ERROR_SUCCESS ? std::string(name) : "rc" + std::to_string(rc);
  };
  EXPECT_EQ(valueAt(key, 0), "a");
  EXPECT_EQ(valueAt(key, 1), "b");
  EXPECT_EQ(valueAt(other, 0), "a");  // another handle has its own place
  EXPECT_EQ(valueAt(key, 2), "c");
  EXPECT_EQ(valueAt(key, 2), "c");  // the same index again
  EXPECT_EQ(valueAt(key, 0), "a");  // backwards
  EXPECT_EQ(valueAt(key, 1), "b");
  // The delete comes through the other handle, so this handle's cursor must notice a change it did
  // not make.
  ASSERT_EQ(RegDeleteValueA(other, "a"), ERROR_SUCCESS);  // written meanwhile
  // The list is now b, c, d, so index 2 is "d". The cursor last stood on "b" as index 1; merely
  // stepping on from there would give "c".
  EXPECT_EQ(valueAt(key, 2), "d");
  EXPECT_EQ(valueAt(key, 3), "rc" + std::to_string(ERROR_NO_MORE_ITEMS));

  EXPECT_EQ(keyAt(key, 0), "k1");
  EXPECT_EQ(keyAt(key, 1), "k2");
  // The same for keys, deleted through the same handle: k2 and k3 remain, so index 2 is past the
  // end, though a step on from "k2" would have found "k3".
  ASSERT_EQ(RegDeleteKeyA(key, "k1"), ERROR_SUCCESS);
  EXPECT_EQ(keyAt(key, 2), "rc" + std::to_string(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(keyAt(key, 1), "k3");
  EXPECT_EQ(keyAt(HKEY_CURRENT_USER, 0), "Cursor");  // a root handle enumerates too
}

TEST_F(RegistryTest, TransactionAppliesAllOrNothing) {
  const LONG failed = static_cast<LONG>(ERROR_INVALID_DATA);
  // The callback's return value decides: with an error code everything it did is taken back, the
  // new keys as well as the deleted Software tree, although each call inside had succeeded.
  EXPECT_EQ(layer::RunRegistryTransaction([&]() -> LONG {
              HKEY key = Create("Batch\\One");
              Set(key, "v", REG_DWORD, {1, 0, 0, 0});
              EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software"), ERROR_SUCCESS);
              return failed;
            }),
            failed);
  // "Batch" was never kept and "Software" is back, so the rollback works for additions and
  // deletions alike.
  HKEY key = nullptr;
  EXPECT_EQ(Open("Batch", &key), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Open("Software", &key), ERROR_SUCCESS);

  // The same kind of work with ERROR_SUCCESS as the result is kept.
  EXPECT_EQ(layer::RunRegistryTransaction([&]() -> LONG {
              Set(Create("Batch\\Two"), "v", REG_DWORD, {2, 0, 0, 0});
              return ERROR_SUCCESS;
            }),
            ERROR_SUCCESS);
  EXPECT_EQ(Open("Batch\\Two", &key), ERROR_SUCCESS);
}

// A writer of one group called by a writer of several: the inner transaction is part of the
// outer one, which commits or rolls back all of it.
TEST_F(RegistryTest, ATransactionInsideAnotherIsPartOfIt) {
  const LONG failed = static_cast<LONG>(ERROR_INVALID_DATA);
  EXPECT_EQ(layer::RunRegistryTransaction([&]() -> LONG {
              // The inner transaction reports success, but that does not commit anything yet.
              EXPECT_EQ(layer::RunRegistryTransaction([&]() -> LONG {
                          Set(Create("Outer\\Inner"), "v", REG_DWORD, {1, 0, 0, 0});
                          return ERROR_SUCCESS;
                        }),
                        ERROR_SUCCESS);
              // The outer error undoes the inner work too; had the inner one committed by itself,
              // "Outer" would be found below.
              return failed;
            }),
            failed);
  HKEY key = nullptr;
  EXPECT_EQ(Open("Outer", &key), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  // When both levels succeed, the outer commit keeps the key, and the inner code is passed on as
  // the result.
  EXPECT_EQ(layer::RunRegistryTransaction([&]() -> LONG {
              return layer::RunRegistryTransaction([&]() -> LONG {
                Set(Create("Outer\\Inner"), "v", REG_DWORD, {2, 0, 0, 0});
                return ERROR_SUCCESS;
              });
            }),
            ERROR_SUCCESS);
  EXPECT_EQ(Open("Outer\\Inner", &key), ERROR_SUCCESS);
  // A snapshot's reads take no writes.
  EXPECT_EQ(layer::ReadRegistrySnapshot(
                [&]() -> LONG { return layer::RunRegistryTransaction([]() -> LONG { return ERROR_SUCCESS; }); }),
            static_cast<LONG>(ERROR_INVALID_FUNCTION));
}

TEST_F(RegistryTest, TransactionOfAKilledProcessLeavesNothing) {
  Create("Kept");
  layer::ResetRegistryForTesting();  // no connection may cross the fork
  open_.clear();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child leaves in the middle of the callback, so neither commit nor rollback is run; the
    // database itself must discard the half-done work when it is opened next.
    layer::RunRegistryTransaction([]() -> LONG {
      HKEY key = nullptr;
      RegCreateKeyA(HKEY_CURRENT_USER, "Half\\Done", &key);
      RegDeleteTreeA(HKEY_CURRENT_USER, "Kept");
      _exit(9);  // killed in the middle
    });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Exit code 9 proves that the child ended inside the transaction; 0 would mean that the callback
  // was not cut short, and the checks below would show nothing.
  ASSERT_EQ(WEXITSTATUS(status), 9);
  layer::ResetRegistryForTesting();
  // Both halves are checked: the key the child made is absent, and the one it deleted is still
  // there.
  HKEY key = nullptr;
  EXPECT_EQ(Open("Half", &key), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Open("Kept", &key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, DatabaseFilesArePrivate) {
  // A write comes first, so that the log and the shared-memory file exist beside the database.
  Set(Create("Private"), "v", REG_DWORD, {1, 0, 0, 0});
  for (const char* name : {"registry.db", "registry.db-wal", "registry.db-shm"}) {
    struct stat st {};
    ASSERT_EQ(::stat((root() / name).c_str(), &st), 0) << name;
    // The log holds the same registry data as the main file, so the owner-only mode has to apply
    // to all three.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
}

}  // namespace
