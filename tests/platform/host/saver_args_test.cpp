// The screen saver command line, including the switches of Linux screen-saver daemons.

#include "saver_args.h"

#include <gtest/gtest.h>

#include "param_name.h"

namespace {

using layer::host::SaverMode;
using layer::host::detail::ParseSaverArgs;

// One row of the table: the switches and the environment's window id that go into ParseSaverArgs,
// then the mode, window and flags that must come out. The three flags default to false, so a row
// states only what differs. They are positional, though: a row expecting help has to spell out
// false for daemon and problem first.
struct ArgsCase {
  std::vector<std::string> args;
  // nullptr stands for no value at all. The rows using "77" fix its rank: it is taken when there
  // are no switches or only a root switch, an explicit --window-id 99 wins over it, and /s or /c
  // ignore it.
  const char* env;
  SaverMode mode;
  // nullopt means that no usable id was found. Ids may be decimal or hexadecimal with 0x or 0X,
  // while "-5" and "junk" yield none.
  std::optional<std::uint64_t> window;
  bool daemon = false;   // started the way a Linux daemon starts savers
  bool problem = false;  // switches the saver cannot follow: an error on the terminal
  bool help = false;
};

class SaverArgs : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(SaverArgs, Parse) {
  const ArgsCase& c = GetParam();
  const auto parsed = ParseSaverArgs(c.args, c.env);
  EXPECT_EQ(parsed.mode, c.mode);
  EXPECT_EQ(parsed.window, c.window);
  EXPECT_EQ(parsed.daemon, c.daemon);
  // Only the presence of a problem is compared, so its wording can change without touching the
  // table; the text is printed when the check fails.
  EXPECT_EQ(!parsed.problem.empty(), c.problem) << parsed.problem;
  EXPECT_EQ(parsed.help, c.help);
}

// Neighbouring rows mark the limits of the leniency. An unknown letter such as /x falls back to
// Configure silently, but --frobnicate does so with a problem. A bad id after /p is dropped
// quietly, while one after --window-id runs the saver and reports it. In "--window-id --root" the
// second switch is not swallowed as the id.
INSTANTIATE_TEST_SUITE_P(
    Table, SaverArgs,
    ::testing::Values(ArgsCase{{}, nullptr, SaverMode::Configure, std::nullopt},
                      ArgsCase{{"/c"}, nullptr, SaverMode::Configure, std::nullopt},
                      ArgsCase{{"/C:1234"}, nullptr, SaverMode::Configure, 1234},
                      ArgsCase{{"-c", "99"}, nullptr, SaverMode::Configure, 99},
                      ArgsCase{{"/s"}, nullptr, SaverMode::Run, std::nullopt},
                      ArgsCase{{"-S", "C:\\sets\\a.oru"}, nullptr, SaverMode::Run, std::nullopt},
                      ArgsCase{{"/p", "4660"}, nullptr, SaverMode::Preview, 4660},
                      ArgsCase{{"/P:4660"}, nullptr, SaverMode::Preview, 4660},
                      ArgsCase{{"-l", "0x1234"}, nullptr, SaverMode::Preview, 0x1234},
                      ArgsCase{{"/p"}, nullptr, SaverMode::Preview, std::nullopt},
                      ArgsCase{{"/p", "-5"}, nullptr, SaverMode::Preview, std::nullopt},
                      ArgsCase{{"/a"}, nullptr, SaverMode::Password, std::nullopt},
                      ArgsCase{{"/x"}, nullptr, SaverMode::Configure, std::nullopt},  // as on Windows
                      ArgsCase{{"--frobnicate"}, nullptr, SaverMode::Configure, std::nullopt, false, true},
                      ArgsCase{{"--help"}, nullptr, SaverMode::Configure, std::nullopt, false, false, true},
                      ArgsCase{{"/?"}, nullptr, SaverMode::Configure, std::nullopt, false, false, true},
                      ArgsCase{{"-root"}, nullptr, SaverMode::Run, std::nullopt, true},
                      ArgsCase{{"--root"}, nullptr, SaverMode::Run, std::nullopt, true},
                      ArgsCase{{"-window-id", "0x3a00007"}, nullptr, SaverMode::Embedded, 0x3a00007, true},
                      ArgsCase{{"--window-id", "123"}, nullptr, SaverMode::Embedded, 123, true},
                      ArgsCase{{"--window-id", "0X3A00007"}, nullptr, SaverMode::Embedded, 0x3a00007, true},
                      ArgsCase{{"--root", "--window-id", "0x400001"}, nullptr, SaverMode::Embedded, 0x400001, true},
                      ArgsCase{{"--window-id", "99", "-root"}, "77", SaverMode::Embedded, 99, true},
                      ArgsCase{{"--window-id", "junk"}, nullptr, SaverMode::Run, std::nullopt, true, true},
                      ArgsCase{{"--window-id"}, nullptr, SaverMode::Run, std::nullopt, true, true},
                      ArgsCase{{"--window-id", "--root"}, nullptr, SaverMode::Run, std::nullopt, true, true},
                      ArgsCase{{"--root", "extra"}, nullptr, SaverMode::Configure, std::nullopt, false, true},
                      ArgsCase{{}, "0x2c00003", SaverMode::Embedded, 0x2c00003, true},
                      ArgsCase{{"-root"}, "77", SaverMode::Embedded, 77, true},
                      ArgsCase{{"--root"}, "0x4e", SaverMode::Embedded, 0x4e, true},
                      ArgsCase{{"/s"}, "77", SaverMode::Run, std::nullopt},
                      ArgsCase{{"/c"}, "77", SaverMode::Configure, std::nullopt},
                      ArgsCase{{}, "not a window", SaverMode::Configure, std::nullopt}),
    [](const auto& testCase) {
      // GoogleTest wants unique names made of letters, digits and underscores, yet rows such as
      // "-root" and "--root" differ only in punctuation, so CaseName gets the index as well as the
      // words.
      std::string words;
      for (const std::string& arg : testCase.param.args) words += arg + " ";
      if (testCase.param.env != nullptr) words += std::string("window ") + testCase.param.env;
      return support::CaseName(words, testCase.index);
    });

}  // namespace
