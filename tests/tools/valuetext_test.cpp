/*
 * Checks the conversion between registry data and text both ways: DataText and TypeName turn typed
 * bytes and type numbers into text, while EncodeData and ParseTypeName read text and answer
 * nullopt when it does not fit.
 */
#include "valuetext.h"

#include <gtest/gtest.h>

#include <string>

#include "win/registry.h"

namespace {

using reg::FileValue;

// String data may lack its final zero, and text stops at the first zero: '%X%',0,'y' gives "%X%".
// A REG_DWORD that is not four bytes long is shown as plain hex bytes, so {1} gives "01", not
// "0x1".
TEST(ValueTextTest, DataTextByType) {
  struct Case {
    DWORD type;
    std::vector<BYTE> data;
    const char* text;
  } cases[] = {
      {REG_SZ, {'a', 'b', 0}, "ab"},
      {REG_SZ, {'a', 'b'}, "ab"},
      {REG_EXPAND_SZ, {'%', 'X', '%', 0, 'y'}, "%X%"},
      {REG_MULTI_SZ, {'a', 0, 'b', 0, 0}, "a\\0b"},
      {REG_DWORD, {0x1e, 0, 0, 0}, "0x1e"},
      {REG_DWORD, {1}, "01"},
      {REG_DWORD_BIG_ENDIAN, {0, 0, 1, 2}, "0x102"},
      {reg::kRegQword, {1, 0, 0, 0, 0, 0, 0, 0x80}, "0x8000000000000001"},
      {REG_BINARY, {0xab, 0x01}, "AB01"},
      {0x99, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(reg::DataText(FileValue{"v", false, c.type, c.data}), c.text);
  }
  EXPECT_EQ(reg::TypeName(0x99), "0x99");
  EXPECT_EQ(reg::ParseTypeName("reg_multi_sz"), std::optional<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(reg::ParseTypeName("REG_WORD"), std::nullopt);
}

TEST(ValueTextTest, EncodeDataChecksTheText) {
  using Data = std::optional<std::vector<BYTE>>;
  EXPECT_EQ(reg::EncodeData(REG_DWORD, "0x1E", ""), Data({0x1e, 0, 0, 0}));
  // 4294967296 is 2^32, one more than a DWORD can hold; it is refused, not wrapped to 0.
  EXPECT_EQ(reg::EncodeData(REG_DWORD, "4294967296", ""), std::nullopt);
  EXPECT_EQ(reg::EncodeData(REG_DWORD, "-1", ""), std::nullopt);
  EXPECT_EQ(reg::EncodeData(REG_MULTI_SZ, "a;b", ";"), Data({'a', 0, 'b', 0, 0}));
  EXPECT_EQ(reg::EncodeData(REG_BINARY, "0aFF", ""), Data({0x0a, 0xff}));
  EXPECT_EQ(reg::EncodeData(REG_BINARY, "0a F", ""), std::nullopt);
  EXPECT_EQ(reg::EncodeData(REG_BINARY, "+1", ""), std::nullopt);
}

}  // namespace
