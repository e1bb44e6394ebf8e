// The real program, headless: AVDVIEW FILE with SAVERS_DUMP and SAVERS_RUN_MS leaves the
// listing of control 700 in the dump.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "avd_writer.h"
#include "catalogue.h"
#include "layer/process.h"
#include "test_root.h"
#include "win/files.h"
#include "win/process.h"

namespace {

// The value of the "text" field of a dump line, unescaped.
std::string DumpText(const std::string& line) {
  const std::string key = "\"text\":\"";
  std::size_t at = line.find(key);
  if (at == std::string::npos) return "<no text>";
  std::string text;
  for (at += key.size(); at < line.size() && line[at] != '"'; ++at) {
    char c = line[at];
    if (c == '\\' && at + 1 < line.size()) {
      char e = line[++at];
      if (e == 'r')
        c = '\r';
      else if (e == 'n')
        c = '\n';
      else if (e == 't')
        c = '\t';
      else if (e == 'u' && at + 4 < line.size()) {
        c = static_cast<char>(std::stoi(line.substr(at + 1, 4), nullptr, 16));
        at += 4;
      } else
        c = e;
    }
    text += c;
  }
  return text;
}

class AvdViewProgram : public FreshRoot {
 protected:
  // Runs AVDVIEW with the arguments and returns the dumped text of control 700.
  std::string Run(const std::vector<std::string>& args) {
    const std::string dump = (dir() / "dump.jsonl").string();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SAVERS_DUMP", dump.c_str(), 1);
    setenv("SAVERS_RUN_MS", "300", 1);
    std::vector<std::string> line{AVDVIEW_EXE};
    line.insert(line.end(), args.begin(), args.end());
    std::string commandLine = layer::JoinCommandLine(line);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    BOOL started =
        CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    unsetenv("SAVERS_DUMP");
    unsetenv("SAVERS_RUN_MS");
    if (!started) {
      ADD_FAILURE() << "cannot start " << commandLine;
      return {};
    }
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);

    std::ifstream in(dump);
    std::string row;
    std::string text = "<no control 700>";
    while (std::getline(in, row)) {
      if (row.find("\"id\":700,") != std::string::npos &&
          row.find("\"window\":\"AVDVIEW Application\"") != std::string::npos) {
        text = DumpText(row);
      }
    }
    return text;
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
