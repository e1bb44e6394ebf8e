/*
 * Checks how Windows-style paths turn into host paths and back, how relative paths follow the
 * current directory, and what the calls for system folders and the program's own file name return.
 * C: is the driveC() folder of the root that FreshRoot supplies, and Z: is the whole host file
 * system. Expected C: results are built from driveC(), so the tables hold no absolute root path.
 */
#include "layer/paths.h"

#include <fstream>

#include "test_root.h"
#include "win/system.h"

namespace fs = std::filesystem;

namespace {

class PathsTest : public FreshRoot {};

struct PathCase {
  const char* windows;
  const char* expected;  // relative to drive_c when it begins with "C/", else a host path
};

TEST_F(PathsTest, MapsWindowsPathsIntoTheRootAndTheHost) {
  fs::create_directories(driveC() / "Oruma" / "Saved");
  const PathCase cases[] = {
      {"C:\\", "C/"},
      {"C:\\WINDOWS\\WIN.INI", "C/WINDOWS/WIN.INI"},
      {"c:\\windows\\system\\x.scr", "C/WINDOWS/SYSTEM/x.scr"},  // existing names match any case
      {"C:\\ORUMA\\saved\\New.oru", "C/Oruma/Saved/New.oru"},    // the new name keeps its case
      {"C:/Oruma//Saved\\", "C/Oruma/Saved"},                    // doubled and trailing separators
      {"C:\\Oruma\\.\\Saved\\..\\x", "C/Oruma/x"},
      {"C:\\..\\..\\etc\\passwd", "C/etc/passwd"},  // ".." never leaves the drive folder
      {"C:\\WINDOWS\\..\\..\\..", "C/"},
      {"Z:\\tmp\\a b.avd", "/tmp/a b.avd"},
      {"z:\\", "/"},
      {"/tmp/x", "/tmp/x"},
      {"/tmp/../tmp/./x", "/tmp/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.windows);
    auto host = layer::HostPath(c.windows);
    // An ASSERT, because the optional is dereferenced below.
    ASSERT_TRUE(host.has_value());
    std::string expected = c.expected;
    // The bare drive is matched before the prefix test: for "C/" the substr(2) is empty, and
    // appending an empty path adds a trailing separator that lexically_normal() keeps, so the
    // comparison would fail.
    fs::path want = expected == "C/"             ? driveC()
                    : expected.starts_with("C/") ? driveC() / expected.substr(2)
                                                 : fs::path(expected);
    EXPECT_EQ(host->lexically_normal(), want.lexically_normal());
  }
}

TEST_F(PathsTest, RefusesPathsThatNameNoPlace) {
  for (const char* bad : {"", "\\\\server\\share\\x", "1:\\x", "::"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(layer::HostPath(bad).has_value());
  }
}

TEST_F(PathsTest, RelativePathsFollowTheCurrentDirectory) {
  fs::create_directories(driveC() / "Dist");
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\dist"));
  char buffer[MAX_PATH];
  // The count leaves out the terminating zero: "C:\Dist" has 7 characters. The directory was set
  // as "dist" but comes back in the spelling found on disk.
  ASSERT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 7u);
  EXPECT_STREQ(buffer, "C:\\Dist");
  EXPECT_EQ(*layer::HostPath("Readme.txt"), driveC() / "Dist" / "Readme.txt");
  EXPECT_EQ(*layer::HostPath("..\\x"), driveC() / "x");
  // One leading backslash starts at the top of the current drive, not at the current directory.
  EXPECT_EQ(*layer::HostPath("\\WINDOWS"), driveC() / "WINDOWS");
  EXPECT_FALSE(SetCurrentDirectoryA("C:\\missing"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(PathsTest, WindowsPathOfHostPaths) {
  EXPECT_EQ(layer::WindowsPath(driveC() / "WINDOWS" / "SYSTEM"), "C:\\WINDOWS\\SYSTEM");
  EXPECT_EQ(layer::WindowsPath(driveC()), "C:\\");
  EXPECT_EQ(layer::WindowsPath("/usr/bin/env"), "Z:\\usr\\bin\\env");
  EXPECT_EQ(layer::WindowsPath("/"), "Z:\\");
}

TEST_F(PathsTest, TheRootIsMadeOnFirstUse) {
  // Has to come before any system call in this test, since the first one makes the root.
  EXPECT_FALSE(fs::exists(root()));
  char buffer[MAX_PATH];
  EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof buffer), 10u);
  EXPECT_STREQ(buffer, "C:\\WINDOWS");
  EXPECT_EQ(GetSystemDirectoryA(buffer, sizeof buffer), 17u);
  EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM");
  EXPECT_TRUE(fs::is_directory(driveC() / "WINDOWS" / "SYSTEM"));
  // A buffer too small is left alone and the size needed is returned.
  char small[5] = "keep";
  // 18 is the 17 characters of the path plus the terminating zero, whereas a successful call
  // returns 17.
  EXPECT_EQ(GetSystemDirectoryA(small, sizeof small), 18u);
  EXPECT_STREQ(small, "keep");
}

TEST_F(PathsTest, ModuleFileNameIsTheRunningProgramOnDriveZ) {
  char buffer[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  ASSERT_GT(n, 3u);
  EXPECT_EQ(std::string(buffer, 3), "Z:\\");
  EXPECT_EQ(*layer::HostPath(buffer), fs::read_symlink("/proc/self/exe"));
  char tiny[4];
  // Unlike the system folder call, this one truncates: a 4-byte buffer receives 3 characters and a
  // zero, and 3 is returned.
  EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, sizeof tiny), 3u);
  EXPECT_EQ(tiny[3], '\0');
}

}  // namespace
