#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "win/system.h"

namespace {

// Every character of code page 1252 against its upper-case form, and the comparison of
// each pair.
TEST(CodePageCase, UpperCaseAndComparisonAgree) {
  auto expectedUpper = [](int c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0x9A || c == 0x9C || c == 0x9E) return c - 16;
    if (c == 0xFF) return 0x9F;
    return c;
  };
  for (int c = 1; c < 256; ++c) {
    SCOPED_TRACE(c);
    const auto single =
        reinterpret_cast<std::uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(c))));
    EXPECT_EQ(static_cast<int>(single), expectedUpper(c));
    std::string text(3, static_cast<char>(c));
    EXPECT_EQ(CharUpperA(text.data()), text.data());
    EXPECT_EQ(text, std::string(3, static_cast<char>(expectedUpper(c))));
    const char lower[] = {static_cast<char>(c), '\0'};
    const char upper[] = {static_cast<char>(expectedUpper(c)), '\0'};
    EXPECT_EQ(lstrcmpiA(lower, upper), 0);
  }
  EXPECT_NE(lstrcmpiA("\xd7", "\xf7"), 0);
  EXPECT_LT(lstrcmpiA("abc", "ABD"), 0);
  EXPECT_GT(lstrcmpiA("abcd", "ABC"), 0);
  EXPECT_LT(lstrcmpiA("A_", "ab"), 0);  // compared in lower case, '_' comes before the letters
}

}  // namespace
