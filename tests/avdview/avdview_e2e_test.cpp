// The real program, headless: AVDVIEW FILE with SAVERS_DUMP and SAVERS_RUN_MS leaves the
// listing of control 700 in the dump.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avd_writer.h"
#include "catalogue.h"
#include "program.h"
#include "test_root.h"
#include "win/files.h"

namespace {

class AvdViewProgram : public FreshRoot {
 protected:
  // Runs AVDVIEW with the arguments and returns the dumped text of control 700.
  std::string Run(const std::vector<std::string>& args) {
    const auto run = support::RunProgram({.program = AVDVIEW_EXE, .args = args, .runMs = 300});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto listing = run.dump.Last("", {{"id", 700}, {"window", "AVDVIEW Application"}});
    return listing ? support::Latin1(*listing, "text") : "<no control 700>";
  }
};

TEST_F(AvdViewProgram, ListsTheFileOfTheCommandLine) {
  const std::string path = (dir() / "discs.avd").string();
  ASSERT_TRUE(avdsample::WriteWholeFile(path, avdsample::SampleCatalogue(5, 3)));
  std::string expected;
  ASSERT_EQ(ShowCatalogue(expected, path.c_str()), 1);
  EXPECT_EQ(Run({path}), expected);
}

// A path with blanks given as one argument reaches the program quoted, and is opened whole.
TEST_F(AvdViewProgram, QuotedPathWithBlanks) {
  std::filesystem::create_directories(dir() / "My Music");
  const std::string path = (dir() / "My Music" / "A, B.avd").string();
  ASSERT_TRUE(avdsample::WriteWholeFile(path, avdsample::SampleCatalogue(1, 9)));
  std::string expected;
  ASSERT_EQ(ShowCatalogue(expected, path.c_str()), 1);
  EXPECT_EQ(Run({path}), expected);
}

TEST_F(AvdViewProgram, MissingFileAndNoFile) {
  const std::string path = (dir() / "none.avd").string();
  EXPECT_EQ(Run({path}), path + "Unable to open file [" + path + "]");
  EXPECT_EQ(Run({}), "");
}

}  // namespace
