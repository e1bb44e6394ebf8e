// UnInstall and QuorSetup end to end: each test prepares a fresh root with the layer's calls,
// runs the real program with scripted answers, and checks the files, the registry and the
// message boxes it logged.

#include <sys/stat.h>

#include <QJsonObject>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "layer/paths.h"
#include "layer/process.h"
#include "layer/registry_testing.h"
#include "program.h"
#include "test_root.h"
#include "wait.h"
#include "win/files.h"
#include "win/process.h"
#include "win/profile.h"
#include "win/registry.h"
#include "win/system.h"

namespace fs = std::filesystem;

namespace {

// One "messagebox" entry of the UI log. The tests compare its fields as plain strings, for example
// buttons "yesno" or icon "question".
struct Box {
  std::string caption, text, buttons, icon, answer;
};

// Shared base of the install tests. The programs run as separate processes and learn where to log,
// and which platform to act as, from environment variables. SetUp must therefore set these before
// the first Run.
class InstallTest : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    log_ = dir() / "ui.log";
    // Qt's offscreen platform lets the programs open their windows on a machine without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SAVERS_UI_LOG", log_.c_str(), 1);
    // Clears a value inherited from the caller's shell, which could otherwise choose the name
    // QuorSetup installs under. Tests that care set "1" or "2" themselves.
    unsetenv("SAVERS_PLATFORM");
  }
  // The environment belongs to the whole test process, so a variable left set here would reach the
  // next test in the same run. SAVERS_ANSWERS is on the list because one test sets it directly
  // instead of passing answers to Run.
  void TearDown() override {
    unsetenv("SAVERS_UI_LOG");
    unsetenv("SAVERS_ANSWERS");
    unsetenv("SAVERS_PLATFORM");
    FreshRoot::TearDown();
  }

  // Runs a program (a host or Windows path) to its end in `currentDirectory` (a Windows path);
  // returns its exit code.
  static DWORD Run(const std::string& program, const std::string& args, const char* answers,
                   const char* currentDirectory = nullptr) {
    // A name FindProgram cannot resolve is passed on unchanged, so both host paths and
    // build-defined program paths can be given. The answers are a comma-separated script such as
    // "next,next,finish".
    support::ProgramRun run{
        .program = layer::FindProgram(program).value_or(program), .args = support::SplitArgs(args), .answers = answers};
    // The folder matters to the outcome: QuorSetup is given different source files in these tests
    // by changing nothing but its current directory.
    if (currentDirectory != nullptr) run.folder = layer::HostPath(currentDirectory).value_or(currentDirectory);
    return static_cast<DWORD>(support::RunProgram(run).exitCode);
  }

  // The message boxes logged so far, and the log emptied.
  std::vector<Box> TakeBoxes() {
    // Reading also consumes. A second call returns the boxes logged since the first, which is how
    // a test separates its preparation from the run it checks. The whole log file goes, including
    // entries that are not message boxes, so a test that looks for a logged program start must
    // read the log before calling this.
    std::vector<Box> boxes;
    for (const QJsonObject& o : support::JsonLog::Read(log_).All("messagebox"))
      boxes.push_back({support::Text(o, "caption"), support::Text(o, "text"), support::Text(o, "buttons"),
                       support::Text(o, "icon"), support::Text(o, "answer")});
    fs::remove(log_);
    return boxes;
  }

  // Maps a path on drive C to the host. Pass it without a leading slash: "/" on fs::path discards
  // the left side when the right side is absolute, which would lead out of the test root.
  fs::path C(const std::string& relative) const { return driveC() / relative; }
  // Makes the missing parent folders and replaces what an existing file held, so calling it again
  // with new text stands for a newer release of the same file.
  static void Touch(const fs::path& p, std::string_view text = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

  // Everything in drive C and the registry, as text, to see that nothing changed.
  std::string Snapshot() const {
    // The result is meant for comparison with another snapshot of the same root, not for reading.
    // From the registry it takes HKCU and HKCR; HKEY_LOCAL_MACHINE is not part of it.
    std::ostringstream out;
    for (const auto& e : fs::recursive_directory_iterator(driveC())) {
      out << e.path().lexically_relative(driveC()).string();
      // Contents are read from regular files alone. Folders give just their name, and so would a
      // pipe, whose opening for reading would block.
      if (e.is_regular_file()) {
        std::ifstream in(e.path(), std::ios::binary);
        out << " = " << in.rdbuf();
      }
      out << '\n';
    }
    for (const char* root : {"HKCU", "HKCR"}) {
      // Both exports use this one file in turn, so each must be read before the next root is
      // exported.
      const fs::path file = dir() / "snapshot.reg";
      Run(REG_PROGRAM, std::string("export ") + root + " " + layer::QuoteArgument(file.string()), "");
      out << support::ReadText(file);
    }
    return out.str();
  }

  // Reads a string value as this process sees the registry. An empty value name means the key's
  // default value, any other name that value. The two failures stay distinguishable: "<no key>"
  // when the key cannot be opened, "<no value>" when it opens but the query fails. The value's
  // type is not checked, so a number comes back as its raw bytes up to the first zero.
  std::string ReadDefaultString(HKEY root, const char* key, const char* value) {
    HKEY k;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return "<no key>";
    char buffer[MAX_PATH] = {};
    DWORD size = sizeof buffer;
    const LONG r = RegQueryValueExA(k, value, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(k);
    return r == ERROR_SUCCESS ? buffer : "<no value>";
  }

  // Set anew for each test in SetUp, and absent again after TakeBoxes until a program logs
  // something.
  fs::path log_;
};

// --- UnInstall ------------------------------------------------------------------------------

class UnInstallTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    PrepareMachineWhereSetupRan();
  }

  // A machine where the palette saver's setup ran from its distribution folder, and where an
  // earlier release left its per-module savers behind.
  void PrepareMachineWhereSetupRan() {
    // The shell line is there to be preserved: a later test checks that uninstalling changes
    // SCRNSAVE.EXE in the same section and leaves this entry as it was.
    Touch(C("WINDOWS/SYSTEM.INI"), "[boot]\r\nshell=Explorer.exe\r\n");
    fs::create_directories(C("Dist"));
    fs::copy(DIST_ORUMA, C("Dist"), fs::copy_options::recursive);
    setenv("SAVERS_RUN_MS", "6000", 1);  // the launcher setup starts ends by itself
    // Both Desktop options ticked: the desktop utility and the settings folder.
    ASSERT_EQ(Run(C("Dist/SETUP.EXE").string(), "", "next,check:1059=1,check:1060=1,next,finish", "C:\\Dist"), 0u);
    unsetenv("SAVERS_RUN_MS");
    // These are fatal assertions reached from SetUp. A failure returns from this helper, and
    // GoogleTest then skips the test body, so no test goes on with a half-installed machine.
    ASSERT_TRUE(fs::exists(C("WINDOWS/SYSTEM/ORUMA.SCR")));
    ASSERT_TRUE(fs::exists(C("WINDOWS/Desktop/ORMX.EXE")));
    ASSERT_TRUE(fs::is_directory(C("WINDOWS/Desktop/ORMX - Saved Settings")));

    // Two folders times three names gives six leftover savers, so the uninstall has to look in
    // both the Windows and the system folder.
    for (const char* folder : {"WINDOWS/SYSTEM/", "WINDOWS/"})
      for (const char* name : {"Cyclic32.SCR", "Bezier16.SCR", "Star32.SCR"}) Touch(C(std::string(folder) + name));
    for (const char* name : {"Oruma.SCR", "Skedo.EXE"}) Touch(C(std::string("WINDOWS/") + name));
    // Sets the user kept in the settings folder.
    Touch(C("WINDOWS/Desktop/ORMX - Saved Settings/Calm.ORU"));
    // The lower-case extension, beside "Calm.ORU", checks that saved sets are recognised whatever
    // the case of their extension, even on a host whose file names are case-sensitive.
    Touch(C("WINDOWS/Desktop/ORMX - Saved Settings/wild.oru"));
    // Drops what the preparation logged, so that the tests count the boxes of the uninstall alone.
    TakeBoxes();
    layer::ResetRegistryForTesting();  // the programs write; let this process read afresh
  }
};

TEST_F(UnInstallTest, AnsweringNoChangesNothing) {
  const std::string before = Snapshot();
  // The snapshot ran the registry program twice. Clearing the log here keeps the count of one
  // below tied to UnInstall.
  TakeBoxes();
  // Declining ends with 0, while a completed uninstall ends with 1, so the exit code alone tells
  // the two paths apart.
  EXPECT_EQ(Run(UNINSTALL_PROGRAM, "", "no"), 0u);
  const auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "UnInstall");
  EXPECT_EQ(boxes[0].text, "Are you sure you want to UnInstall the Orumatic Screen Saver from your system?");
  EXPECT_EQ(boxes[0].buttons, "yesno");
  EXPECT_EQ(boxes[0].icon, "question");
  EXPECT_EQ(Snapshot(), before);
}

// A pipe at SYSTEM.INI is passed over, as a file that cannot be written: the rest goes.
TEST_F(UnInstallTest, APipeAtSystemIniHoldsNothingUp) {
  // Opening a pipe normally blocks until something opens its other end, so a program that treated
  // it as an ordinary file could hang. That Run returns at all is part of the check.
  fs::remove(C("WINDOWS/SYSTEM.INI"));
  ASSERT_EQ(mkfifo(C("WINDOWS/SYSTEM.INI").c_str(), 0600), 0);
  EXPECT_EQ(Run(UNINSTALL_PROGRAM, "", "yes"), 1u);
  EXPECT_FALSE(fs::exists(C("WINDOWS/SYSTEM/ORUMA.SCR")));
  // Still a pipe, so it was neither deleted nor replaced by a regular file.
  EXPECT_TRUE(fs::is_fifo(C("WINDOWS/SYSTEM.INI")));
}

TEST_F(UnInstallTest, YesRemovesWhatSetupCreatedAndKeepsTheRest) {
  EXPECT_EQ(Run(UNINSTALL_PROGRAM, "", "yes"), 1u);  // IDOK of the completion box
  const auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].caption, "Uninstall Complete");
  EXPECT_EQ(boxes[1].text, "The Orumatic Screen Saver has been UnInstalled.");
  EXPECT_EQ(boxes[1].icon, "information");

  // Covers three origins: files setup installed, leftovers of the earlier release in both folders,
  // and the settings folder. The folder can go because it held nothing but the two saved sets;
  // AStrayFileKeepsTheSettingsFolder shows the other case.
  for (const char* gone : {"WINDOWS/SYSTEM/ORUMA.SCR", "WINDOWS/SYSTEM/Cyclic32.SCR", "WINDOWS/SYSTEM/Bezier16.SCR",
                           "WINDOWS/Oruma.SCR", "WINDOWS/Star32.SCR", "WINDOWS/Start Menu/Programs/StartUp/Skedo.EXE",
                           "WINDOWS/Desktop/ORMX.EXE", "WINDOWS/Desktop/ORMX - Saved Settings"}) {
    SCOPED_TRACE(gone);
    EXPECT_FALSE(fs::exists(C(gone)));
  }
  // The second saver and the installation folder, UnInstall.EXE included, are outside what the
  // uninstall takes away.
  for (const char* kept : {"WINDOWS/SYSTEM/Quor30.scr", "Oruma/UnInstall.EXE", "Oruma/README.TXT"}) {
    SCOPED_TRACE(kept);
    EXPECT_TRUE(fs::exists(C(kept)));
  }
  HKEY key;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Oruma", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  for (const char* type : {".ORU", "Oruma"}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, type, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  }
  // The entry is reset to "(None)", not deleted. The buffer is large enough to show an unchanged
  // value whole: "C:\WINDOWS\SYSTEM\ORUMA.SCR" has 27 characters, which fit in 32 with the
  // terminating zero.
  char boot[32];
  GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", boot, sizeof boot, "SYSTEM.INI");
  EXPECT_STREQ(boot, "(None)");
  char shell[32];
  GetPrivateProfileStringA("boot", "shell", "", shell, sizeof shell, "SYSTEM.INI");
  EXPECT_STREQ(shell, "Explorer.exe");
}

TEST_F(UnInstallTest, RegQueryShowsTheVersionKeyAndDesktopSaverUntouched) {
  Run(UNINSTALL_PROGRAM, "", "yes");
  // Asks through the registry program, a process of its own, so it sees what was stored and this
  // process needs no registry reset first. The exit code is checked too, which separates a failed
  // query from output that merely lacks the text.
  const auto query = [&](const std::string& args) {
    const auto run = support::RunProgram({.program = REG_PROGRAM, .args = support::SplitArgs(args)});
    EXPECT_EQ(run.exitCode, 0) << args;
    return run.out;
  };
  EXPECT_NE(query("query \"HKCU\\Software\\Oruma\" /v \"Current Version\"").find("REG_DWORD    0x30000"),
            std::string::npos);
  // The desktop setting goes on naming the saver although its file is gone; SYSTEM.INI is the
  // place where the uninstall clears the name.
  EXPECT_NE(query("query \"HKCU\\Control Panel\\Desktop\" /v SCRNSAVE.EXE").find("C:\\WINDOWS\\SYSTEM\\ORUMA.SCR"),
            std::string::npos);
}

// The folder is removed only once it is empty. The user's other file survives, yet both saved sets
// beside it are still deleted.
TEST_F(UnInstallTest, AStrayFileKeepsTheSettingsFolder) {
  Touch(C("WINDOWS/Desktop/ORMX - Saved Settings/notes.txt"));
  Run(UNINSTALL_PROGRAM, "", "yes");
  EXPECT_TRUE(fs::exists(C("WINDOWS/Desktop/ORMX - Saved Settings/notes.txt")));
  EXPECT_FALSE(fs::exists(C("WINDOWS/Desktop/ORMX - Saved Settings/Calm.ORU")));
  EXPECT_FALSE(fs::exists(C("WINDOWS/Desktop/ORMX - Saved Settings/wild.oru")));
}

TEST_F(UnInstallTest, ASecondRunStillShowsTheCompletion) {
  Run(UNINSTALL_PROGRAM, "", "yes");
  TakeBoxes();
  // With nothing left to remove, the exit code and the two boxes are the same as the first time:
  // missing files and keys do not count as errors.
  EXPECT_EQ(Run(UNINSTALL_PROGRAM, "", "yes"), 1u);
  const auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "The Orumatic Screen Saver has been UnInstalled.");
}

// --- QuorSetup ------------------------------------------------------------------------------

class QuorSetupTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    // Short marked texts stand in for the real files, so a test can tell by content which version
    // was copied and where from.
    Touch(C("Dist/QUOR30.scr"), "saver v1");
    Touch(C("Dist/QUOR30.hlp"), "help v1");
    Touch(C("Dist/Readme.txt"), "read me");
  }
  // The current directory is the source folder: the same program installs from Dist by default, or
  // from the system folder when a test passes that instead.
  DWORD Setup(const char* args, const char* answers, const char* folder = "C:\\Dist") {
    return Run(QUORSETUP_PROGRAM, args, answers, folder);
  }
};

TEST_F(QuorSetupTest, InstallsUnderThePlatformsName) {
  // Platform "2" gives "Quor30.scr" and "1" gives "Quorvel 3.scr", while the help file has one
  // name on both. The rounds share one root, so the second also installs over the first round's
  // help file.
  struct Case {
    const char* platform;
    const char* name;
  } cases[] = {{"2", "Quor30.scr"}, {"1", "Quorvel 3.scr"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.platform);
    setenv("SAVERS_PLATFORM", c.platform, 1);
    EXPECT_EQ(Setup("", "yes"), 0u);
    EXPECT_EQ(support::ReadText(C(std::string("WINDOWS/SYSTEM/") + c.name)), "saver v1");
    EXPECT_EQ(support::ReadText(C("WINDOWS/SYSTEM/Quorvel 3.hlp")), "help v1");
    // The read-me is opened in the desktop's editor; unattended, that start is only logged.
    EXPECT_NE(support::ReadText(log_).find("notepad.exe Readme.txt"), std::string::npos);
    // Has to follow the search for the notepad start above, since it deletes the log that search
    // reads.
    const auto boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Quorvel 3.0");
    EXPECT_EQ(boxes[0].text,
              "Welcome to Quorvel 3.0 install program!\r\nWould you like to install the Quorvel screen saver now?");
    EXPECT_EQ(boxes[0].icon, "question");
    EXPECT_EQ(boxes[1].text,
              "Quorvel was successfully installed!\r\nPlease go select it from the screen saver properties dialog.");
    EXPECT_EQ(boxes[1].icon, "information");
  }
}

TEST_F(QuorSetupTest, ASecondInstallReplacesSilently) {
  Setup("", "yes");
  Touch(C("Dist/QUOR30.scr"), "saver v2");
  Touch(C("Dist/QUOR30.hlp"), "help v2");
  TakeBoxes();
  Setup("", "yes");
  EXPECT_EQ(support::ReadText(C("WINDOWS/SYSTEM/Quor30.scr")), "saver v2");
  EXPECT_EQ(support::ReadText(C("WINDOWS/SYSTEM/Quorvel 3.hlp")), "help v2");
  // Two boxes, the welcome and the success message, mean that no question about overwriting came
  // between them.
  EXPECT_EQ(TakeBoxes().size(), 2u);
}

TEST_F(QuorSetupTest, AnsweringNoInstallsNothing) {
  Setup("", "no");
  // Read before TakeBoxes, which removes the log. Declining must not open the read-me either.
  EXPECT_EQ(support::ReadText(log_).find("notepad.exe"), std::string::npos);
  EXPECT_FALSE(fs::exists(C("WINDOWS/SYSTEM/Quor30.scr")));
  EXPECT_EQ(TakeBoxes().size(), 1u);
}

TEST_F(QuorSetupTest, RunFromTheSystemFolderSkipsTheSaverCopy) {
  // Source and target folder are now the same, so the saver is already where it belongs and must
  // keep its content. The help file still needs a copy, because it is installed under another name
  // than it is shipped with.
  Touch(C("WINDOWS/SYSTEM/QUOR30.scr"), "in place");
  Touch(C("WINDOWS/SYSTEM/QUOR30.hlp"), "help in place");
  EXPECT_EQ(Setup("", "yes", "C:\\WINDOWS\\SYSTEM"), 0u);
  EXPECT_EQ(support::ReadText(C("WINDOWS/SYSTEM/QUOR30.scr")), "in place");
  EXPECT_EQ(support::ReadText(C("WINDOWS/SYSTEM/Quorvel 3.hlp")), "help in place");
  const auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].icon, "information");
}

TEST_F(QuorSetupTest, AFailedCopyIsReported) {
  fs::remove(C("Dist/QUOR30.scr"));
  Setup("", "yes");
  const auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Unable to install Quorvel!");
  EXPECT_EQ(boxes[1].icon, "warning");
  // The help file was available, so its absence shows that a failed saver copy ends the
  // installation before the help is copied.
  EXPECT_FALSE(fs::exists(C("WINDOWS/SYSTEM/Quorvel 3.hlp")));
}

TEST_F(QuorSetupTest, UninstallRemovesSaverHelpAndPopulation) {
  Setup("", "yes");
  // The saver would write this file itself while running. It is planted here because no saver runs
  // in this test.
  Touch(C("WINDOWS/SYSTEM/quor30.dat"), "population");
  TakeBoxes();
  EXPECT_EQ(Setup("/u", "yes"), 0u);
  for (const char* gone : {"WINDOWS/SYSTEM/Quor30.scr", "WINDOWS/SYSTEM/Quorvel 3.hlp", "WINDOWS/SYSTEM/quor30.dat"})
    EXPECT_FALSE(fs::exists(C(gone))) << gone;
  const auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Would you like to UNINSTALL Quorvel 3.0?");
  EXPECT_EQ(boxes[1].text, "Quorvel 3.0 has been uninstalled.");
  // A completed removal carries the warning icon, whereas "already been uninstalled" carries the
  // information icon. The icon therefore also tells the two outcomes apart.
  EXPECT_EQ(boxes[1].icon, "warning");
}

TEST_F(QuorSetupTest, UninstallOfTheOtherPlatformsNameReportsAlreadyUninstalled) {
  setenv("SAVERS_PLATFORM", "1", 1);
  Setup("", "yes");  // installed as "Quorvel 3.scr"
  Touch(C("WINDOWS/SYSTEM/quor30.dat"), "population");
  // Switching to "2" makes the uninstall look for "Quor30.scr", which was never installed here.
  // Finding no saver under that name, it reports so and leaves the help and population files
  // alone, although their names do not depend on the platform.
  setenv("SAVERS_PLATFORM", "2", 1);
  TakeBoxes();
  Setup("/u", "yes");
  const auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Quorvel 3.0 has already been uninstalled.");
  EXPECT_EQ(boxes[1].icon, "information");
  EXPECT_TRUE(fs::exists(C("WINDOWS/SYSTEM/Quorvel 3.scr")));
  EXPECT_TRUE(fs::exists(C("WINDOWS/SYSTEM/Quorvel 3.hlp")));
  EXPECT_TRUE(fs::exists(C("WINDOWS/SYSTEM/quor30.dat")));
}

#ifdef DIST_QUORVEL
// The distribution the build lays out: QuorSetup installs the real saver, which then runs from
// the system folder and keeps its population there, and the uninstall removes all three files.
TEST_F(QuorSetupTest, TheDistributionInstallsTheRealSaverThatRunsAndIsRemovedAgain) {
  fs::create_directories(C("Quorvel"));
  fs::copy(DIST_QUORVEL, C("Quorvel"), fs::copy_options::recursive);
  const std::string setup = C("Quorvel/QuorSetup").string();
  ASSERT_EQ(Run(setup, "", "yes", "C:\\Quorvel"), 0u);
  const std::string saver = support::ReadText(C("WINDOWS/SYSTEM/Quor30.scr"));
  EXPECT_EQ(saver, support::ReadText(QUOR30_PROGRAM)) << "the real saver, not a placeholder";
  EXPECT_EQ(support::ReadText(C("WINDOWS/SYSTEM/Quorvel 3.hlp")), support::ReadText(C("Quorvel/QUOR30.hlp")));
  ASSERT_EQ(TakeBoxes().size(), 2u);

  // The installed saver runs headless for a moment and saves its population at the end.
  WritePrivateProfileStringA("Screen Saver.Quorvel 3.0", "sound", "0", "control.ini");
  // The saver is a separate process, so its settings must be in control.ini before it starts.
  WritePrivateProfileStringA("Screen Saver.Quorvel 3.0", "population", "6", "control.ini");
  setenv("SAVERS_SCREEN", "640x480", 1);
  setenv("SAVERS_RUN_MS", "800", 1);
  EXPECT_EQ(Run(C("WINDOWS/SYSTEM/Quor30.scr").string(), "/s", "", "C:\\WINDOWS\\SYSTEM"), 0u);
  // Cleared at once: the uninstall below should not run under them, and this fixture's TearDown
  // does not remove these two.
  unsetenv("SAVERS_RUN_MS");
  unsetenv("SAVERS_SCREEN");
  EXPECT_TRUE(fs::exists(C("WINDOWS/SYSTEM/quor30.dat")));

  EXPECT_EQ(Run(setup, "/u", "yes", "C:\\Quorvel"), 0u);
  for (const char* gone : {"WINDOWS/SYSTEM/Quor30.scr", "WINDOWS/SYSTEM/Quorvel 3.hlp", "WINDOWS/SYSTEM/quor30.dat"})
    EXPECT_FALSE(fs::exists(C(gone))) << gone;
  // Everything since the previous TakeBoxes is counted, the saver's run included, so two boxes
  // also means the saver showed none.
  const auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Quorvel 3.0 has been uninstalled.");
}
#endif

// --- The palette saver's setup, run from its distribution folder ---------------------------

class OrumaSetupTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    // Programs write the controls of their windows here, which lets a test inspect a wizard or
    // launcher after it has closed.
    dump_ = dir() / "dump.log";
    setenv("SAVERS_DUMP", dump_.c_str(), 1);
    // Ends the quick launcher that setup starts (as its user would close it), and a wizard that
    // would wait for an answer that is not there.
    setenv("SAVERS_RUN_MS", "6000", 1);
    fs::create_directories(C("Dist"));
    fs::copy(DIST_ORUMA, C("Dist"), fs::copy_options::recursive);
  }
  void TearDown() override {
    unsetenv("SAVERS_DUMP");
    unsetenv("SAVERS_RUN_MS");
    InstallTest::TearDown();
  }

  // Runs the copy in drive C, not the build's own folder, so the files beside SETUP.EXE are those
  // a user would have.
  DWORD Setup(const char* answers) { return Run(C("Dist/SETUP.EXE").string(), "", answers, "C:\\Dist"); }

  // The lines SAVERS_DUMP holds for the window titled `title`.
  std::map<int, QJsonObject> Controls(const std::string& title) const {
    // Keyed by control id. If an id was dumped more than once under this title, the last line
    // wins; if the window was never dumped, the map is empty, which LauncherRan uses as its "not
    // yet".
    std::map<int, QJsonObject> controls;
    for (const QJsonObject& o : support::JsonLog::Read(dump_).All("", {{"window", QString::fromStdString(title)}}))
      controls[o["id"].toInt()] = o;
    return controls;
  }
  // Waits until the launcher that setup started has closed and dumped its window.
  bool LauncherRan() const {
    // Up to 200 rounds of 100 ms, about 20 seconds, against the 6000 ms after which the launcher
    // ends by itself. When the time runs out, the dump goes to stderr to show what did arrive.
    for (int i = 0; i < 200; ++i) {
      if (!Controls("SS Skedo v3.0").empty()) return true;
      Sleep(100);
    }
    std::cerr << support::ReadText(dump_);
    return false;
  }
  // Directory iteration has no defined order, hence the sort. It compares bytes, so capitals come
  // before small letters: "SETUP.EXE" precedes "Skedo.EXE". The listing is not recursive, and a
  // missing folder throws.
  std::vector<std::string> Files(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(C(folder))) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Each saved set is a subkey of "Saved", listed by index until the enumeration reports anything
  // but success. A missing key gives an empty list, not a failure.
  static std::vector<std::string> SavedSets() {
    std::vector<std::string> sets;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Oruma\\Saved", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
      return sets;
    char name[128];
    for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) sets.push_back(name);
    RegCloseKey(key);
    return sets;
  }

  fs::path dump_;
};

// The names equal those of the shipped .ORU files without their extension; the installation test
// checks both forms.
const std::vector<std::string> kShippedSets = {"Bezier Ribbons", "Plasma Tides", "Starfield Drift",
                                               "Vortex and Spheres"};

TEST_F(OrumaSetupTest, TheDefaultOptionsInstallTheSaverTheLauncherAndTheSets) {
  EXPECT_EQ(Setup("next,next,finish"), 0u);
  // Setup wrote the registry from its own process. Without this, the reads below could return what
  // this process had loaded earlier.
  layer::ResetRegistryForTesting();

  // The wizard proposed "C:\Oruma" on its first run.
  auto wizard = Controls("Setup for Oruma v3.0.0");
  // An id that was not dumped reads as an empty object, with text "" and flags false. The two
  // options unticked here, 1059 and 1060, are the Desktop ones, which is why nothing may appear on
  // the Desktop further down.
  EXPECT_EQ(wizard[1100]["text"].toString(), "C:\\Oruma");
  EXPECT_TRUE(wizard[1057]["checked"].toBool());
  EXPECT_TRUE(wizard[1058]["checked"].toBool());
  EXPECT_FALSE(wizard[1059]["checked"].toBool());
  EXPECT_FALSE(wizard[1060]["checked"].toBool());
  EXPECT_TRUE(wizard[1062]["visible"].toBool()) << "the analyser Aurvox.EXE is beside setup";
  EXPECT_TRUE(TakeBoxes().empty());

  // Files: the saver and the second saver in the system folder, the companions in C:\Oruma.
  EXPECT_EQ(fs::file_size(C("WINDOWS/SYSTEM/ORUMA.SCR")), fs::file_size(C("Dist/SETUP.EXE")));
  EXPECT_TRUE(fs::exists(C("WINDOWS/SYSTEM/Quor30.scr")));
  std::vector<std::string> expected = {"Aurvox.EXE",
                                       "Bezier Ribbons.ORU",
                                       "FAQ.TXT",
                                       "FILE_ID.DIZ",
                                       "LICENSE.TXT",
                                       "Plasma Tides.ORU",
                                       "Quor30.scr",
                                       "README.TXT",
                                       "SETUP.EXE",
                                       "Skedo.EXE",
                                       "Starfield Drift.ORU",
                                       "UnInstall.EXE",
                                       "Vortex and Spheres.ORU"};
  // Puts the list in the same byte order as Files returns, so the equality holds however the names
  // are arranged above.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Files("Oruma"), expected);
  EXPECT_TRUE(fs::exists(C("WINDOWS/Start Menu/Programs/StartUp/Skedo.EXE")));
  EXPECT_TRUE(LauncherRan());
  // The analyser is registered where it was installed, not in the distribution's folder.
  EXPECT_TRUE(support::WaitUntil(
      [this] {
        // Needed in every round of the wait: the registration can arrive after setup has ended,
        // and a value read once would otherwise not be seen to change.
        layer::ResetRegistryForTesting();
        return ReadDefaultString(HKEY_LOCAL_MACHINE, "Software\\Aurvox", "") == "C:\\Oruma\\Aurvox.EXE";
      },
      20000))
      << ReadDefaultString(HKEY_LOCAL_MACHINE, "Software\\Aurvox", "");
  EXPECT_FALSE(fs::exists(C("WINDOWS/Desktop/ORMX.EXE")));
  EXPECT_FALSE(fs::exists(C("WINDOWS/Desktop/ORMX - Saved Settings")));

  // Registry and SYSTEM.INI.
  const char* saverKey = "Control Panel\\Screen Saver.Oruma";
  EXPECT_EQ(ReadDefaultString(HKEY_CURRENT_USER, saverKey, "OrumaDir"), "C:\\Oruma");
  EXPECT_EQ(ReadDefaultString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE"),
            "C:\\WINDOWS\\SYSTEM\\ORUMA.SCR");
  EXPECT_EQ(ReadDefaultString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveActive"), "1");
  char boot[MAX_PATH];
  GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", boot, sizeof boot, "SYSTEM.INI");
  EXPECT_STREQ(boot, "C:\\WINDOWS\\SYSTEM\\ORUMA.SCR");
  EXPECT_EQ(ReadDefaultString(HKEY_CLASSES_ROOT, ".ORU", ""), "Oruma");
  EXPECT_EQ(ReadDefaultString(HKEY_CLASSES_ROOT, ".ORU", "Content Type"), "application/oruma");
  EXPECT_EQ(ReadDefaultString(HKEY_CLASSES_ROOT, "Oruma\\shell\\open\\command", ""), "Oruma.SCR /S %1");
  EXPECT_EQ(ReadDefaultString(HKEY_CLASSES_ROOT, "Oruma\\DefaultIcon", ""), "C:\\WINDOWS\\SYSTEM\\ORUMA.SCR,2");
  const auto sets = SavedSets();
  // Looks for each shipped set separately, so further sets in the registry do not matter.
  for (const auto& set : kShippedSets) EXPECT_NE(std::find(sets.begin(), sets.end(), set), sets.end()) << set;
}

// "Configure" on the last page opens the desktop's display settings, as "control desktop"
// opened the display's control panel (a run with answers logs the start instead).
TEST_F(OrumaSetupTest, ConfigureOpensTheDisplaySettings) {
  EXPECT_EQ(Setup("next,next,click:1037,finish"), 0u);
  // The log is read as it stands after the run; a TakeBoxes before this would have deleted the
  // "start" entry.
  const auto log = support::JsonLog::Read(log_);
  EXPECT_TRUE(log.Has("start", {{"command", "control desktop"}})) << log.text();
}

TEST_F(OrumaSetupTest, APipeAtSystemIniHoldsNothingUp) {
  // The root is fresh and mkfifo makes no parent folders, so the Windows folder must exist first.
  fs::create_directories(C("WINDOWS"));
  ASSERT_EQ(mkfifo(C("WINDOWS/SYSTEM.INI").c_str(), 0600), 0);
  EXPECT_EQ(Setup("next,next,finish"), 0u);
  EXPECT_TRUE(fs::exists(C("WINDOWS/SYSTEM/ORUMA.SCR")));
  EXPECT_TRUE(fs::is_fifo(C("WINDOWS/SYSTEM.INI")));
  EXPECT_TRUE(LauncherRan());
}

TEST_F(OrumaSetupTest, ANewcomerRunsTheInstalledSaverAndOpensASettingsFile) {
  Setup("next,next,finish");
  layer::ResetRegistryForTesting();
  TakeBoxes();
  // The saver named by the desktop settings runs.
  const std::string saver = ReadDefaultString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE");
  // Replaces the 6000 ms from SetUp and stays in force for the second start below, so both saver
  // runs end by themselves. TearDown removes it.
  setenv("SAVERS_RUN_MS", "1500", 1);
  const fs::path capture = dir() / "saver.png";
  setenv("SAVERS_CAPTURE", capture.c_str(), 1);
  EXPECT_EQ(Run(saver, "/s", ""), 0u);
  unsetenv("SAVERS_CAPTURE");
  EXPECT_TRUE(fs::exists(capture));

  // The file type's command, as the shell runs it: "%1" becomes the file's path, blanks and all.
  std::string command = ReadDefaultString(HKEY_CLASSES_ROOT, "Oruma\\shell\\open\\command", "");
  // Turns "Oruma.SCR /S %1" into "Oruma.SCR /S C:\Oruma\Plasma Tides.ORU", without quotes, so the
  // saver has to accept a path containing a blank. Should the command lack "%1", find gives npos
  // and replace throws.
  command.replace(command.find("%1"), 2, "C:\\Oruma\\Plasma Tides.ORU");
  // Remembered before the start, since the run changes this value for a while and must put it
  // back.
  const std::string active = ReadDefaultString(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Oruma", "Active");
  // CreateProcessA has no parameter for scripted answers as Run does, so they go through the
  // environment the child inherits.
  setenv("SAVERS_ANSWERS", "", 1);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const fs::path log = dir() / "run.log";
  // The command line is passed through data() because CreateProcessA requires a writable buffer.
  // With no program name given, the program is the first word of the command, a bare "Oruma.SCR"
  // that must be found by searching.
  ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  // While it runs, the file's set is the active one.
  bool shown = false;
  // Polls for up to 100 times 20 ms, about 2 seconds, which spans the saver's 1500 ms run. The
  // temporary name can be seen only during that run, so the loop has to start right after the
  // process does.
  for (int i = 0; i < 100 && !shown; ++i) {
    Sleep(20);
    layer::ResetRegistryForTesting();
    shown = ReadDefaultString(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Oruma", "Active") ==
            "Testing Current Settings";
  }
  EXPECT_TRUE(shown);
  // The former set can be checked only after the saver has ended, as that is when it is back in
  // place.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  layer::ResetRegistryForTesting();
  EXPECT_EQ(ReadDefaultString(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Oruma", "Active"), active);
}

TEST_F(OrumaSetupTest, TheNextSetupProposesTheStoredDirectoryAndCancelInstallsNothing) {
  EXPECT_EQ(Setup("next,cancel"), 0u);
  layer::ResetRegistryForTesting();
  EXPECT_FALSE(fs::exists(C("WINDOWS/SYSTEM/ORUMA.SCR")));
  // "<no value>", not "<no key>": the wizard's run leaves the key behind, but cancelling stores no
  // directory in it.
  EXPECT_EQ(ReadDefaultString(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Oruma", "OrumaDir"), "<no value>");
  EXPECT_TRUE(fs::exists(C("Oruma"))) << "Next on the first page makes the directory";

  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Oruma", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char games[] = "C:\\Games\\Oruma";
  // A REG_SZ length includes the terminating zero, and sizeof on the array counts it: 14
  // characters make 15 bytes.
  RegSetValueExA(key, "OrumaDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(games), sizeof games);
  RegCloseKey(key);
  layer::ResetRegistryForTesting();
  // Discards the first wizard's dump, so the directory read below can come only from the second
  // run.
  fs::remove(dump_);
  EXPECT_EQ(Setup("cancel"), 0u);
  EXPECT_EQ(Controls("Setup for Oruma v3.0.0")[1100]["text"].toString(), "C:\\Games\\Oruma");
}

TEST_F(OrumaSetupTest, ADirectoryThatCannotBeMadeKeepsTheFirstPage) {
  // A regular file named Taken makes it impossible to create "C:\Taken\Oruma" beneath it.
  Touch(C("Taken"), "a file");
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Oruma", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char taken[] = "C:\\Taken\\Oruma";
  RegSetValueExA(key, "OrumaDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(taken), sizeof taken);
  RegCloseKey(key);
  layer::ResetRegistryForTesting();

  // The "ok" closes the error box and "cancel" then leaves the wizard. Had "next" moved on, no
  // such box would have been there to answer.
  EXPECT_EQ(Setup("next,ok,cancel"), 0u);
  const auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Invalid directory name!");
  EXPECT_EQ(boxes[0].text, "C:\\Taken\\Oruma");
  EXPECT_EQ(boxes[0].icon, "error");
  EXPECT_FALSE(fs::exists(C("WINDOWS/SYSTEM/ORUMA.SCR")));
}

TEST_F(OrumaSetupTest, UnInstallRemovesWhatSetupCreatedAndKeepsWhatItShould) {
  Setup("next,next,finish");
  // Also a wait: the launcher dumps its window on closing, so the uninstall does not start while
  // Skedo.EXE is still running.
  EXPECT_TRUE(LauncherRan());
  TakeBoxes();
  EXPECT_EQ(Run(C("Oruma/UnInstall.EXE").string(), "", "yes"), 1u);
  layer::ResetRegistryForTesting();
  const auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "The Orumatic Screen Saver has been UnInstalled.");

  for (const char* gone : {"WINDOWS/SYSTEM/ORUMA.SCR", "WINDOWS/Start Menu/Programs/StartUp/Skedo.EXE"}) {
    SCOPED_TRACE(gone);
    EXPECT_FALSE(fs::exists(C(gone)));
  }
  EXPECT_TRUE(fs::exists(C("WINDOWS/SYSTEM/Quor30.scr"))) << "the second saver stays";
  // The 13 entries are those listed in TheDefaultOptionsInstallTheSaverTheLauncherAndTheSets; a
  // change to the shipped files has to be made in both places.
  EXPECT_EQ(Files("Oruma").size(), 13u) << "the installation directory stays whole";
  HKEY key;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Oruma", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  for (const char* type : {".ORU", "Oruma"})
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, type, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadDefaultString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE"),
            "C:\\WINDOWS\\SYSTEM\\ORUMA.SCR");
  // Checks that the key is still there, nothing about the number. The value is a REG_DWORD,
  // 0x30000, stored as bytes 00 00 03 00, so read as a string it comes back empty.
  EXPECT_NE(ReadDefaultString(HKEY_CURRENT_USER, "Software\\Oruma", "Current Version"), "<no key>");
  char boot[32];
  GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", boot, sizeof boot, "SYSTEM.INI");
  EXPECT_STREQ(boot, "(None)");
}

}  // namespace
