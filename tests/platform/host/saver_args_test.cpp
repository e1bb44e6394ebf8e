// The screen saver command line, including the switches of Linux screen-saver daemons.

#include <gtest/gtest.h>

#include "saver_args.h"

namespace {

using layer::host::detail::ParseSaverArgs;
using layer::host::detail::SaverMode;

struct ArgsCase {
  std::vector<std::string> args;
  const char* env;
  SaverMode mode;
  std::optional<std::uint64_t> window;
};

class SaverArgs : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(SaverArgs, Parse) {
  const ArgsCase& c = GetParam();
  const auto parsed = ParseSaverArgs(c.args, c.env);
  EXPECT_EQ(parsed.mode, c.mode);
  EXPECT_EQ(parsed.window, c.window);
}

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
                      ArgsCase{{"/x"}, nullptr, SaverMode::Configure, std::nullopt},
                      ArgsCase{{"-root"}, nullptr, SaverMode::Run, std::nullopt},
                      ArgsCase{{"-window-id", "0x3a00007"}, nullptr, SaverMode::Embedded, 0x3a00007},
                      ArgsCase{{"--window-id", "123"}, nullptr, SaverMode::Embedded, 123},
                      ArgsCase{{"--window-id", "junk"}, nullptr, SaverMode::Run, std::nullopt},
                      ArgsCase{{}, "0x2c00003", SaverMode::Embedded, 0x2c00003},
                      ArgsCase{{"-root"}, "77", SaverMode::Embedded, 77},
                      ArgsCase{{"/c"}, "77", SaverMode::Configure, std::nullopt},
                      ArgsCase{{}, "not a window", SaverMode::Configure, std::nullopt}));

}  // namespace
