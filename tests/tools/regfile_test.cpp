/*
 * Checks the reader and writer of REGEDIT4 text on strings alone, without running the reg program.
 * ParseRegFile gives sections with their values, or an error that names a line; FormatSection
 * gives the text of one section, or nothing if it cannot be written. The tests read fixed text,
 * send sections through both functions and compare, and go through tables of accepted and refused
 * forms.
 */
#include "regfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "win/registry.h"

namespace {

using reg::FileSection;
using reg::FileValue;
using reg::ParseRegFile;

std::vector<BYTE> Bytes(std::string_view s) { return std::vector<BYTE>(s.begin(), s.end()); }

TEST(RegFileTest, ReadsEveryValueForm) {
  // The text starts with a UTF-8 byte order mark and has CRLF line ends, and both must be
  // accepted. A backslash at the end of a line continues the hex data on the next.
  auto result = ParseRegFile(
      "\xEF\xBB\xBFREGEDIT4\r\n"
      "\r\n"
      "; a comment\r\n"
      "[HKEY_CURRENT_USER\\Software\\Oruma]\r\n"
      "@=\"default\"\r\n"
      "\"Path\"=\"C:\\\\Oruma \\\"new\\\"\"\r\n"
      "\"Count\"=dword:0000001e\r\n"
      "\"Bytes\"=hex:01,02,\\\r\n"
      "  03,ff\r\n"
      "\"Multi\"=hex(7):61,00,00\r\n"
      "\"Empty\"=hex:\r\n"
      "\"Gone\"=-\r\n"
      "[-HKEY_CURRENT_USER\\Software\\Old]\r\n");
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.sections.size(), 2u);
  const FileSection& s = result.sections[0];
  EXPECT_EQ(s.key, "HKEY_CURRENT_USER\\Software\\Oruma");
  ASSERT_EQ(s.values.size(), 7u);
  EXPECT_EQ(s.values[0].name, "");
  EXPECT_EQ(s.values[0].data, Bytes(std::string("default\0", 8)));
  // The escapes for backslash and quote are undone and a final zero is added: 14 characters become
  // 15 bytes.
  EXPECT_EQ(s.values[1].data, Bytes(std::string("C:\\Oruma \"new\"\0", 15)));
  EXPECT_EQ(s.values[2].type, REG_DWORD);
  EXPECT_EQ(s.values[2].data, (std::vector<BYTE>{0x1e, 0, 0, 0}));
  EXPECT_EQ(s.values[3].type, REG_BINARY);
  EXPECT_EQ(s.values[3].data, (std::vector<BYTE>{1, 2, 3, 0xff}));
  EXPECT_EQ(s.values[4].type, REG_MULTI_SZ);
  EXPECT_EQ(s.values[5].data, std::vector<BYTE>{});
  // A lone minus after the equals sign removes a value; a minus after the opening bracket removes
  // a key.
  EXPECT_TRUE(s.values[6].remove);
  EXPECT_TRUE(result.sections[1].remove);
  EXPECT_EQ(result.sections[1].key, "HKEY_CURRENT_USER\\Software\\Old");
}

TEST(RegFileTest, WrittenSectionsReadBackTheSame) {
  std::vector<BYTE> longData(200);
  for (std::size_t i = 0; i < longData.size(); ++i) longData[i] = static_cast<BYTE>(i);
  // The key name holds a closing bracket, so the reader may not end the name at the first one. The
  // values include strings without a final zero or with a line break, and a dword of two bytes;
  // type and length must survive for each.
  FileSection section{"HKEY_LOCAL_MACHINE\\A\\b]c",
                      false,
                      {
                          FileValue{"", false, REG_SZ, Bytes(std::string("x\0", 2))},
                          FileValue{"q\"uo\\te", false, REG_SZ, Bytes(std::string("a\\\"b\0", 5))},
                          FileValue{"no zero", false, REG_SZ, Bytes("abc")},
                          FileValue{"two lines", false, REG_SZ, Bytes(std::string("a\nb\0", 4))},
                          FileValue{"short dword", false, REG_DWORD, {1, 2}},
                          FileValue{"odd type", false, 0x12345678u, {9}},
                          FileValue{"long", false, REG_BINARY, longData},
                      }};
  auto text = reg::FormatSection(section);
  ASSERT_TRUE(text);
  // FormatSection leaves out the file header, so it is put in front here.
  auto result = ParseRegFile(std::string(reg::kFileHeader) + *text);
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.sections.size(), 1u);
  EXPECT_EQ(result.sections[0].key, section.key);
  ASSERT_EQ(result.sections[0].values.size(), section.values.size());
  for (std::size_t i = 0; i < section.values.size(); ++i) {
    EXPECT_EQ(result.sections[0].values[i].name, section.values[i].name);
    EXPECT_EQ(result.sections[0].values[i].type, section.values[i].type) << section.values[i].name;
    EXPECT_EQ(result.sections[0].values[i].data, section.values[i].data) << section.values[i].name;
  }
  // Lines are written with a plain newline, although the reader takes CRLF as well.
  for (char c : *text) EXPECT_NE(c, '\r');
}

TEST(RegFileTest, NamesWithLineBreaksCannotBeWritten) {
  // A name is written on a single line, so one with a line break gives no text at all, for keys
  // and values alike.
  EXPECT_FALSE(reg::FormatSection(FileSection{"HKEY_CURRENT_USER\\a\nb", false, {}}));
  EXPECT_FALSE(reg::FormatSection(FileSection{"HKEY_CURRENT_USER\\a", false, {FileValue{"x\ny", false, 1, {0}}}}));
}

// A NUL inside a name would cut it short when handed on and so write to another name.
TEST(RegFileTest, NulInANameRefusesTheFile) {
  using namespace std::string_literals;
  // The s suffix keeps the whole literal; as a plain C string it would end at the zero.
  EXPECT_EQ(ParseRegFile("REGEDIT4\n[HKCU\\a\0b]\n"s).error, "line 2: a NUL character in a key name");
  EXPECT_EQ(ParseRegFile("REGEDIT4\n[HKCU\\a]\n\"x\0y\"=dword:1\n"s).error, "line 3: a NUL character in a value name");
  // Data may hold one: it is stored as it stands.
  EXPECT_EQ(ParseRegFile("REGEDIT4\n[HKCU\\a]\n\"x\"=\"y\0z\"\n"s).sections.at(0).values.at(0).data, Bytes("y\0z\0"s));
}

// Long data split over many lines reads back whole.
TEST(RegFileTest, ContinuedHexLinesJoin) {
  std::string text = "REGEDIT4\n[HKCU\\a]\n\"big\"=hex:00,\\\n";
  std::vector<BYTE> expected{0};
  for (int i = 1; i < 1000; ++i) {
    char line[16];
    // Byte values start again at 00 after ff. The round for 999 leaves out the comma and
    // backslash, which ends the data.
    std::snprintf(line, sizeof line, "  %02x%s\n", i & 0xff, i + 1 < 1000 ? ",\\" : "");
    text += line;
    expected.push_back(static_cast<BYTE>(i));
  }
  // Must be read as a value of its own, so the reader has to stop where the continued data ends.
  text += "\"after\"=dword:2\n";
  auto parsed = ParseRegFile(text);
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.sections.at(0).values.size(), 2u);
  EXPECT_EQ(parsed.sections[0].values[0].data, expected);
}

// Hex data continued over lines reads as the one text its lines join to, blanks and all.
TEST(RegFileTest, HexDataFormsReadAsTheirJoinedText) {
  // Blanks around an item and a comma at the end are allowed. Lines are joined before the bytes
  // are split, so "0", "1,2" and "3" become "01,23" and give 01 and 23. An empty line after a
  // continuation ends the data.
  struct Case {
    const char* data;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"", {}},
      {"1,2,ff", {1, 2, 0xff}},
      {" 01 ,\t2 , FF ,", {1, 2, 0xff}},
      {"01,\\\n  02,\\\n\t03", {1, 2, 3}},
      {"01, \\\n 02 \\\n,03", {1, 2, 3}},
      {"0\\\n1,2\\\n3", {1, 0x23}},
      {"01,\\\n\n", {1}},
  };
  for (const Case& c : cases) {
    // The second value shows whether the data took in too few or too many lines.
    auto parsed = ParseRegFile(std::string("REGEDIT4\n[HKCU\\a]\n\"x\"=hex:") + c.data + "\n\"y\"=dword:1\n");
    ASSERT_EQ(parsed.error, "") << c.data;
    ASSERT_EQ(parsed.sections.at(0).values.size(), 2u) << c.data;
    EXPECT_EQ(parsed.sections[0].values[0].data, c.bytes) << c.data;
  }
}

// One text that must be refused, with its exact message. The first field becomes part of the
// test's name, so it must be unique and made of letters and digits.
struct BadFile {
  const char* what;
  const char* text;
  const char* error;
};

class RegFileErrorTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(RegFileErrorTest, ReportsTheLine) { EXPECT_EQ(ParseRegFile(GetParam().text).error, GetParam().error); }

INSTANTIATE_TEST_SUITE_P(
    Table, RegFileErrorTest,
    ::testing::Values(
        BadFile{"Empty", "", "line 1: not a REGEDIT4 file"},
        BadFile{"OtherHeader", "REGEDIT5\n", "line 1: not a REGEDIT4 file"},
        BadFile{"ValueBeforeKey", "REGEDIT4\n\"a\"=\"b\"\n", "line 2: a value before the first key"},
        BadFile{"UnclosedKey", "REGEDIT4\n[HKEY_CURRENT_USER\\a\n", "line 2: a key line must end with ]"},
        BadFile{"UnclosedString", "REGEDIT4\n[HKCU\\a]\n\"a\"=\"b\n", "line 3: a string without its closing quote"},
        BadFile{"LongDword", "REGEDIT4\n[HKCU\\a]\n\"a\"=dword:123456789\n", "line 3: a bad hexadecimal number"},
        BadFile{"BadByte", "REGEDIT4\n[HKCU\\a]\n\"a\"=hex:1,2g\n", "line 3: a bad byte in hex data"},
        BadFile{"BadContinuedByte", "REGEDIT4\n[HKCU\\a]\n\"a\"=hex:01,\\\n  zz\n", "line 3: a bad byte in hex data"},
        BadFile{"LoneComma", "REGEDIT4\n[HKCU\\a]\n\"a\"=hex:,\n", "line 3: a bad byte in hex data"},
        BadFile{"EmptyItem", "REGEDIT4\n[HKCU\\a]\n\"a\"=hex:01,,02\n", "line 3: a bad byte in hex data"},
        BadFile{"SplitDigits", "REGEDIT4\n[HKCU\\a]\n\"a\"=hex:0 1\n", "line 3: a bad byte in hex data"},
        BadFile{"ThreeDigits", "REGEDIT4\n[HKCU\\a]\n\"a\"=hex:01,\\\n123\n", "line 3: a bad byte in hex data"},
        BadFile{"ContinuedIntoNothing", "REGEDIT4\n[HKCU\\a]\n\"a\"=hex:01,\\", "line 3: a bad byte in hex data"},
        BadFile{"UnknownData", "REGEDIT4\n[HKCU\\a]\n\"a\"=word:1\n", "line 3: unknown value data"},
        BadFile{"ValueUnderDeletedKey", "REGEDIT4\n[-HKCU\\a]\n\"a\"=\"b\"\n",
                "line 3: a value under a key being deleted"}),
    [](const ::testing::TestParamInfo<BadFile>& param) { return param.param.what; });

}  // namespace
