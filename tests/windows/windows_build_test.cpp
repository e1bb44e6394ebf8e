// The Windows build under Wine, on a private X server and in a fresh prefix, against the Linux
// build in a fresh root: the same arguments, files, registry values and scripted answers give
// the same listing, the same message boxes and the same changes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "avd_writer.h"
#include "program.h"
#include "test_root.h"
#include "wait.h"
#include "x_screen.h"
#include "xvfb.h"

namespace fs = std::filesystem;

namespace {

// The Windows programs: SAVERS_WINDOWS_BIN (scripts/test sets it), else the default build folder.
fs::path WindowsBin() {
  const char* bin = std::getenv("SAVERS_WINDOWS_BIN");
  return bin != nullptr && *bin != '\0' ? fs::path(bin) : fs::path(WINDOWS_BIN);
}

fs::path Wine() {
  for (const char* candidate : {"/usr/lib/wine/wine64", "/usr/bin/wine64", "/usr/bin/wine"})
    if (fs::exists(candidate)) return candidate;
  return {};
}

// A path of this machine as Wine's programs name it.
std::string OnDriveZ(const fs::path& path) {
  std::string text = "Z:" + path.string();
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

// One machine the programs run on: drive C, its Windows and system folders, its registry tool.
class Machine {
 public:
  virtual ~Machine() = default;
  virtual fs::path C(const std::string& relative) const = 0;
  virtual fs::path WindowsFolder() const = 0;
  virtual fs::path SystemFolder() const = 0;
  // How a program of this machine is run, in `folder` (a folder of drive C) when given.
  virtual support::ProgramRun Spec(const std::string& program, const std::vector<std::string>& args,
                                   const std::optional<std::string>& answers, std::optional<int> runMs,
                                   const std::string& folder) const = 0;
  // Runs it to its end, or starts it.
  support::ProgramResult Run(const std::string& program, const std::vector<std::string>& args,
                             const std::optional<std::string>& answers = {}, std::optional<int> runMs = {},
                             const std::string& folder = "") const {
    return support::RunProgram(Spec(program, args, answers, runMs, folder));
  }
  std::unique_ptr<support::RunningProgram> Start(const std::string& program, const std::vector<std::string>& args,
                                                 std::map<std::string, std::string> env = {}) const {
    support::ProgramRun run = Spec(program, args, {}, {}, "");
    for (auto& [name, value] : env) run.env[name] = value;
    return std::make_unique<support::RunningProgram>(std::move(run));
  }
  virtual fs::path Program(const std::string& name) const = 0;

  int Reg(const std::vector<std::string>& args) const { return Run("reg", args).exitCode; }
  // A value's data as `reg query` shows it ("0x32", "Scratch"); "<none>" when it is missing.
  std::string Value(const std::string& key, const std::string& name) const {
    const auto run = Run("reg", {"query", key, "/v", name});
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string head = "    " + name + "    ";
      if (line.rfind(head, 0) != 0) continue;
      const auto type = line.find("    ", head.size());
      return type == std::string::npos ? "" : line.substr(type + 4);
    }
    return "<none>";
  }
  bool KeyExists(const std::string& key, const std::string& value = "") const {
    std::vector<std::string> args = {"query", key};
    if (!value.empty()) args.insert(args.end(), {"/v", value});
    return Reg(args) == 0;
  }
};

class LinuxRoot : public Machine {
 public:
  explicit LinuxRoot(fs::path root) : root_(std::move(root)) { fs::create_directories(SystemFolder()); }
  fs::path C(const std::string& relative) const override { return root_ / "drive_c" / relative; }
  fs::path WindowsFolder() const override { return C("WINDOWS"); }
  fs::path SystemFolder() const override { return C("WINDOWS/SYSTEM"); }
  fs::path Program(const std::string& name) const override {
    if (name == "AVDVIEW") return AVDVIEW_EXE;
    if (name == "UnInstall") return UNINSTALL_PROGRAM;
    if (name == "QuorSetup") return QUORSETUP_PROGRAM;
    if (name == "Quor30") return QUOR30_PROGRAM;
    if (name == "Oruma") return ORUMA_PROGRAM;
    return REG_PROGRAM;
  }
  support::ProgramRun Spec(const std::string& program, const std::vector<std::string>& args,
                           const std::optional<std::string>& answers, std::optional<int> runMs,
                           const std::string& folder) const override {
    return {.program = Program(program),
            .args = args,
            .folder = folder.empty() ? fs::path() : C(folder),
            .env = {{"SAVERS_ROOT", root_.string()}, {"QT_QPA_PLATFORM", "offscreen"}},
            .answers = answers,
            .runMs = runMs};
  }

 private:
  fs::path root_;
};

class WinePrefix : public Machine {
 public:
  explicit WinePrefix(fs::path prefix) : prefix_(std::move(prefix)), logs_(prefix_.parent_path() / "logs") {
    fs::create_directories(logs_);
    // A new prefix: Wine makes its drive C and registry at the first start.
    booted_ = support::RunProgram(
                  {.program = Wine(), .args = {"wineboot", "-i"}, .env = Env(), .logs = false, .timeoutMs = 240000})
                  .exitCode == 0;
  }
  bool Booted() const { return booted_; }
  fs::path C(const std::string& relative) const override { return prefix_ / "drive_c" / relative; }
  fs::path WindowsFolder() const override { return C("windows"); }
  fs::path SystemFolder() const override { return C("windows/system32"); }
  fs::path Program(const std::string& name) const override {
    if (name == "reg") return "reg";
    if (name == "Quor30") return WindowsBin() / "Quor30.scr";
    if (name == "Oruma") return WindowsBin() / "Oruma.SCR";
    if (name == "ZoikSaver") return WindowsBin() / "ZoikSaver.scr";
    if (name.find('/') != std::string::npos) return C(name);  // a program unpacked on drive C
    return WindowsBin() / (name + ".EXE");
  }
  support::ProgramRun Spec(const std::string& program, const std::vector<std::string>& args,
                           const std::optional<std::string>& answers, std::optional<int> runMs,
                           const std::string& folder) const override {
    std::vector<std::string> wineArgs = {Program(program).string()};
    wineArgs.insert(wineArgs.end(), args.begin(), args.end());
    const fs::path uiLog = logs_ / ("ui" + std::to_string(++runs_) + ".jsonl");
    const fs::path dump = logs_ / ("dump" + std::to_string(runs_) + ".jsonl");
    auto env = Env();
    env["SAVERS_UI_LOG"] = OnDriveZ(uiLog);
    env["SAVERS_DUMP"] = OnDriveZ(dump);
    return {.program = Wine(),
            .args = wineArgs,
            .folder = folder.empty() ? fs::path() : C(folder),  // Wine starts it in C:\<folder>
            .env = env,
            .answers = answers,
            .runMs = runMs,
            .uiLogFile = uiLog,
            .dumpFile = dump,
            .timeoutMs = 120000};
  }

 private:
  std::map<std::string, std::string> Env() const {
    return {{"WINEPREFIX", prefix_.string()}, {"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
  }
  fs::path prefix_, logs_;
  bool booted_ = false;
  mutable int runs_ = 0;
};

class WindowsBuild : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    if (Wine().empty()) GTEST_SKIP() << "Wine is not installed (scripts/setup installs it)";
    if (!fs::exists(WindowsBin() / "AVDVIEW.EXE")) GTEST_SKIP() << "no Windows build: scripts/build --windows";
    ASSERT_TRUE(x_.Start("1024x768x24")) << "no Xvfb";
    linux_ = std::make_unique<LinuxRoot>(dir() / "root");
    wine_ = std::make_unique<WinePrefix>(dir() / "prefix");
    ASSERT_TRUE(wine_->Booted()) << "wineboot failed";
  }

  // Both machines, the Linux one first.
  std::vector<const Machine*> Both() const { return {linux_.get(), wine_.get()}; }

  Xvfb x_;
  std::unique_ptr<LinuxRoot> linux_;
  std::unique_ptr<WinePrefix> wine_;
};

TEST_F(WindowsBuild, AvdViewListsACatalogueAsTheLinuxBuildDoes) {
  std::vector<std::string> listings;
  for (const Machine* m : Both()) {
    ASSERT_TRUE(avdsample::WriteWholeFile(m->C("discs.avd").string(), avdsample::SampleCatalogue(7, 4)));
    const auto run = m->Run("AVDVIEW", {"C:\\discs.avd"}, {}, 1500);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto listing = run.dump.Last("", {{"id", 700}, {"window", "AVDVIEW Application"}});
    ASSERT_TRUE(listing) << "no listing in the dump";
    listings.push_back(support::Latin1(*listing, "text"));
  }
  EXPECT_NE(listings[0].find("7 CDs in File"), std::string::npos) << listings[0];
  EXPECT_EQ(listings[1], listings[0]);
}

// A machine where the palette saver was installed: its files in the system and Windows folders,
// on the desktop and in the startup folder, its settings, its file type; and things of others.
void PrepareInstalledSaver(const Machine& m) {
  const auto touch = [](const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  };
  for (const char* name : {"Oruma.SCR", "Skedo.EXE", "Cyclic32.SCR", "Other.SCR"}) touch(m.SystemFolder() / name);
  for (const char* name : {"Star16.SCR", "Keep.TXT"}) touch(m.WindowsFolder() / name);
  touch(m.C("Desk/ORMX.EXE"));
  touch(m.C("Desk/ORMX - Saved Settings/Calm.ORU"));
  touch(m.C("Start/Skedo.EXE"));
  const std::string folders = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  const std::string userFolders = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  const std::vector<std::vector<std::string>> values = {
      {"add", "HKCU\\Control Panel\\Screen Saver.Oruma", "/v", "Active", "/d", "[D] Star", "/f"},
      {"add", "HKCU\\Control Panel\\Screen Saver.Oruma\\Saved\\Calm", "/v", "Speed", "/d", "3", "/f"},
      {"add", "HKCU\\Control Panel\\Screen Saver.Other", "/v", "Active", "/d", "x", "/f"},
      {"add", folders, "/v", "Desktop", "/d", "C:\\Desk", "/f"},
      {"add", folders, "/v", "Startup", "/d", "C:\\Start", "/f"},
      // The shell keeps "Shell Folders" in step with these, as Windows does.
      {"add", userFolders, "/v", "Desktop", "/t", "REG_EXPAND_SZ", "/d", "C:\\Desk", "/f"},
      {"add", userFolders, "/v", "Startup", "/t", "REG_EXPAND_SZ", "/d", "C:\\Start", "/f"},
      {"add", "HKCR\\.ORU", "/ve", "/d", "Oruma", "/f"},
      {"add", "HKCR\\Oruma\\shell\\open\\command", "/ve", "/d", "ORMX.EXE %1", "/f"},
  };
  for (const auto& args : values) ASSERT_EQ(m.Reg(args), 0) << args[1];
}

// What UnInstall may have changed, as one text to compare across the machines.
std::string Survivors(const Machine& m) {
  std::string out;
  const auto file = [&](const std::string& label, const fs::path& path) {
    out += label + (fs::exists(path) ? " kept\n" : " gone\n");
  };
  for (const char* name : {"Oruma.SCR", "Skedo.EXE", "Cyclic32.SCR", "Other.SCR"})
    file(std::string("system/") + name, m.SystemFolder() / name);
  for (const char* name : {"Star16.SCR", "Keep.TXT"}) file(std::string("windows/") + name, m.WindowsFolder() / name);
  for (const char* path : {"Desk/ORMX.EXE", "Desk/ORMX - Saved Settings", "Start/Skedo.EXE"}) file(path, m.C(path));
  for (const char* key : {"HKCU\\Control Panel\\Screen Saver.Oruma", "HKCU\\Control Panel\\Screen Saver.Other",
                          "HKCR\\.ORU", "HKCR\\Oruma"})
    out += std::string(key) + (m.KeyExists(key) ? " kept\n" : " gone\n");
  return out;
}

// The boxes of a run, a line each: caption, text, buttons, icon and answer.
std::string Boxes(const support::ProgramResult& run) {
  std::string out;
  for (const auto& box : run.uiLog.All("messagebox"))
    out += support::Latin1(box, "caption") + " | " + support::Latin1(box, "text") + " | " +
           support::Latin1(box, "buttons") + " | " + support::Latin1(box, "icon") + " | " +
           support::Latin1(box, "answer") + "\n";
  return out;
}

TEST_F(WindowsBuild, UnInstallAsksAndRemovesAsTheLinuxBuildDoes) {
  std::vector<std::string> afterNo, afterYes, boxes;
  for (const Machine* m : Both()) {
    PrepareInstalledSaver(*m);
    const auto no = m->Run("UnInstall", {}, "no");
    EXPECT_EQ(no.exitCode, 0) << no.err;
    afterNo.push_back(Survivors(*m));
    const auto yes = m->Run("UnInstall", {}, "yes,ok");
    afterYes.push_back(Survivors(*m));
    boxes.push_back(Boxes(no) + Boxes(yes));
  }
  EXPECT_EQ(afterNo[0].find("gone"), std::string::npos) << afterNo[0];
  EXPECT_NE(afterYes[0].find("system/Oruma.SCR gone"), std::string::npos) << afterYes[0];
  EXPECT_NE(afterYes[0].find("system/Other.SCR kept"), std::string::npos) << afterYes[0];
  EXPECT_EQ(afterNo[1], afterNo[0]);
  EXPECT_EQ(afterYes[1], afterYes[0]);
  EXPECT_EQ(boxes[0],
            "UnInstall | Are you sure you want to UnInstall the Orumatic Screen Saver from your system? | yesno | "
            "question | no\n"
            "UnInstall | Are you sure you want to UnInstall the Orumatic Screen Saver from your system? | yesno | "
            "question | yes\n"
            "Uninstall Complete | The Orumatic Screen Saver has been UnInstalled. | ok | information | ok\n");
  EXPECT_EQ(boxes[1], boxes[0]);
}

TEST_F(WindowsBuild, QuorSetupInstallsAndRemovesAsTheLinuxBuildDoes) {
  std::vector<std::string> installed, removed, boxes;
  for (const Machine* m : Both()) {
    for (const auto& [name, text] : {std::pair{"QUOR30.scr", "saver v1"}, std::pair{"QUOR30.hlp", "help v1"}}) {
      fs::create_directories(m->C("Dist"));
      std::ofstream(m->C("Dist") / name) << text;
    }
    std::ofstream(m->SystemFolder() / "quor30.dat") << "population";
    const auto state = [&] {
      std::string out;
      for (const char* name : {"Quor30.scr", "Quorvel 3.hlp", "quor30.dat"}) {
        const fs::path file = m->SystemFolder() / name;
        out += std::string(name) + ": " + (fs::exists(file) ? support::ReadText(file) : "<none>") + "\n";
      }
      return out;
    };
    const auto install = m->Run("QuorSetup", {}, "yes", {}, "Dist");
    EXPECT_EQ(install.exitCode, 0) << install.err;
    installed.push_back(state());
    const auto remove = m->Run("QuorSetup", {"/u"}, "yes", {}, "Dist");
    removed.push_back(state());
    boxes.push_back(Boxes(install) + Boxes(remove));
  }
  EXPECT_EQ(installed[0], "Quor30.scr: saver v1\nQuorvel 3.hlp: help v1\nquor30.dat: population\n");
  EXPECT_EQ(removed[0], "Quor30.scr: <none>\nQuorvel 3.hlp: <none>\nquor30.dat: <none>\n");
  EXPECT_EQ(installed[1], installed[0]);
  EXPECT_EQ(removed[1], removed[0]);
  EXPECT_NE(boxes[0].find("Quorvel 3.0 has been uninstalled."), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[1], boxes[0]);
}

// A seeded run of as many frames is the same world on both builds: the same population file.
TEST_F(WindowsBuild, Quor30SeededRunSavesTheSamePopulationAsTheLinuxBuild) {
  std::vector<std::string> populations;
  for (const Machine* m : Both()) {
    auto saver = m->Start("Quor30", {"/s"}, {{"SAVERS_SEED", "7"}, {"SAVERS_RUN_FRAMES", "60"}});
    const auto run = saver->Wait();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const fs::path file = m->SystemFolder() / "quor30.dat";
    ASSERT_TRUE(fs::exists(file));
    populations.push_back(support::ReadText(file));
  }
  EXPECT_EQ(populations[0].size(), 4u + 20u * 534u);
  EXPECT_TRUE(populations[1] == populations[0]) << "the Windows build's population differs";
}

// The screen's pixels, to see a picture appear and change (every pixel: a biot's thin lines
// slip through any grid).
std::vector<std::uint32_t> Glance(const XScreen& screen) { return screen.Pixels(0, 0, 1024, 768); }

bool Uniform(const std::vector<std::uint32_t>& pixels) {
  return std::all_of(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return p == pixels.front(); });
}

// The viewable top-level window that covers the screen, or 0.
unsigned long CoveringWindow(const XScreen& screen) {
  for (const XWindowNode& w : screen.Tree(1).children)
    if (w.viewable && w.width >= 1024 && w.height >= 768) return w.id;
  return 0;
}

// Presses a key on the saver's window every two seconds until it ends (one may come before Wine
// gives the window the keyboard), for half a minute at most; the result of its end.
support::ProgramResult PressKeysUntilItEnds(const XScreen& screen, unsigned long window,
                                            support::RunningProgram& saver) {
  for (int press = 0; press < 15 && window != 0 && saver.Running(); ++press) {
    screen.PressSpace(window);
    support::WaitUntil([&] { return !saver.Running(); }, 2000);
  }
  return saver.Wait(5000);
}

// Runs a saver under Wine until the screen shows a picture that changes, then presses a key on
// its window; the result of its end (not ended when the key did not end it).
support::ProgramResult DrawsAndEndsOnAKey(const WinePrefix& wine, const std::string& saver,
                                          std::map<std::string, std::string> env = {}) {
  XScreen screen;
  EXPECT_TRUE(screen.Open());
  screen.MovePointer(512, 384);
  auto running = wine.Start(saver, {"/s"}, std::move(env));
  std::vector<std::uint32_t> first;
  EXPECT_TRUE(support::WaitUntil([&] { return !Uniform(first = Glance(screen)); }, 60000)) << "nothing drawn";
  EXPECT_TRUE(support::WaitUntil([&] { return Glance(screen) != first; }, 20000)) << "the picture stays";
  EXPECT_TRUE(running->Running());
  unsigned long window = 0;
  EXPECT_TRUE(support::WaitUntil([&] { return (window = CoveringWindow(screen)) != 0; }))
      << "no window covers the screen";
  return PressKeysUntilItEnds(screen, window, *running);
}

// Quor30's mouse feeds the biots; a key ends it. Its last frame is captured as on Linux.
TEST_F(WindowsBuild, Quor30DrawsOnTheScreenAndEndsOnAKey) {
  const fs::path capture = dir() / "last.png";
  const auto run = DrawsAndEndsOnAKey(*wine_, "Quor30", {{"SAVERS_CAPTURE", OnDriveZ(capture)}});
  ASSERT_TRUE(run.ended) << "a key did not end the saver";
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(fs::file_size(wine_->SystemFolder() / "quor30.dat"), 4u + 20u * 534u);
  const QImage last(QString::fromStdString(capture.string()));
  ASSERT_FALSE(last.isNull()) << "no capture";
  EXPECT_EQ(last.size(), QSize(1024, 768));
  bool drawn = false;
  for (int y = 0; y < last.height() && !drawn; y += 3)
    for (int x = 0; x < last.width() && !drawn; x += 3) drawn = last.pixel(x, y) != last.pixel(0, 0);
  EXPECT_TRUE(drawn) << "the capture is of one colour";
}

TEST_F(WindowsBuild, ZoikSaverDrawsOnTheScreenAndEndsOnAKey) {
  const auto run = DrawsAndEndsOnAKey(*wine_, "ZoikSaver");
  ASSERT_TRUE(run.ended) << "a key did not end the saver";
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

// True when `after` is `before` with its colours replaced one for one: the same pixels share a
// colour in both, as when only a palette moved.
bool SameShape(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after) {
  std::map<std::uint32_t, std::uint32_t> forward, backward;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (forward.emplace(before[i], after[i]).first->second != after[i]) return false;
    if (backward.emplace(after[i], before[i]).first->second != before[i]) return false;
  }
  return true;
}

// On a true-colour screen the palette saver draws palette indices and shows them through its
// moving palette: the colours change while the picture's shapes stay.
TEST_F(WindowsBuild, OrumaMovesItsColoursOnATrueColourScreen) {
  ASSERT_EQ(wine_->Reg({"add", "HKCU\\Control Panel\\Screen Saver.Oruma", "/v", "Active", "/d", "[D] Plasma", "/f"}),
            0);
  XScreen screen;
  ASSERT_TRUE(screen.Open());
  auto saver = wine_->Start("Oruma", {"/s"});
  ASSERT_TRUE(support::WaitUntil([&] { return !Uniform(Glance(screen)); }, 60000)) << "nothing drawn";
  // Two glances with other colours on the same shapes (a glance taken while the module draws
  // is taken again).
  bool moved = false;
  for (int attempt = 0; attempt < 20 && !moved; ++attempt) {
    const auto before = Glance(screen);
    std::vector<std::uint32_t> after;
    if (!support::WaitUntil([&] { return (after = Glance(screen)) != before; }, 10000)) break;
    moved = SameShape(before, after);
  }
  EXPECT_TRUE(moved) << "the colours did not move on the picture's shapes";
  unsigned long window = 0;
  ASSERT_TRUE(support::WaitUntil([&] { return (window = CoveringWindow(screen)) != 0; }))
      << "no window covers the screen";
  const auto run = PressKeysUntilItEnds(screen, window, *saver);
  ASSERT_TRUE(run.ended) << "a key did not end the saver";
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

// The configuration sheet driven by the same scripted input on both builds stores the same set.
TEST_F(WindowsBuild, OrumaConfigurationStoresTheSameScratchSetAsTheLinuxBuild) {
  const std::string saver = "HKCU\\Control Panel\\Screen Saver.Oruma";
  const std::string scratch = saver + "\\Saved\\Scratch";
  std::vector<std::string> stored;
  for (const Machine* m : Both()) {
    const auto first = m->Run("Oruma", {"/c"}, "ok", 60000);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto run =
        m->Run("Oruma", {"/c"},
               "check:1041,tab:1,slide:1099=50,select:1170=6,tab:11,slide:1040=100,tab:12,select:1285=2,ok", 60000);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    stored.push_back("Active " + m->Value(saver, "Active") + "\n" +                                     //
                     "Cyclic Control0 " + m->Value(scratch + "\\Modules\\Cyclic", "Control0") + "\n" +  //
                     "Cyclic Check1 " + m->Value(scratch + "\\Modules\\Cyclic", "Check1") + "\n" +      //
                     "CycleRate " + m->Value(scratch + "\\Palette", "CycleRate") + "\n" +               //
                     "RedSource " + m->Value(scratch + "\\Palette", "RedSource") + "\n" +               //
                     "Random " + (m->KeyExists(scratch + "\\Modules\\Random") ? "kept" : "none") + "\n");
  }
  // Values are four bytes, lowest first: 50, a band (6), 100, the volume (3).
  EXPECT_EQ(stored[0],
            "Active Scratch\nCyclic Control0 32000000\nCyclic Check1 06000000\nCycleRate 64000000\nRedSource "
            "03000000\nRandom kept\n");
  EXPECT_EQ(stored[1], stored[0]);
}

// The zip a Windows user downloads: unpacked, its folders hold every program, and the palette
// saver's setup installs it from there.
TEST_F(WindowsBuild, TheZipUnpacksAndItsSetupInstallsThePaletteSaver) {
  const fs::path zip = dir() / "zip";
  const auto package = support::RunProgram(
      {.program = fs::path(SOURCE_DIR) / "scripts" / "package",
       .args = {"--windows"},
       .env = {{"SAVERS_PACKAGE_NO_BUILD", "1"}, {"SAVERS_PACKAGE_DIR", zip.string()}, {"BUILD_DIR", BINARY_DIR}},
       .logs = false,
       .timeoutMs = 120000});
  ASSERT_EQ(package.exitCode, 0) << package.err;
  fs::create_directories(wine_->C("unz"));
  ASSERT_EQ(support::RunProgram({.program = "/usr/bin/cmake",
                                 .args = {"-E", "tar", "xf", (zip / "savers-windows.zip").string()},
                                 .folder = wine_->C("unz"),
                                 .logs = false})
                .exitCode,
            0);
  const fs::path top = wine_->C("unz/savers-windows");
  for (const char* file : {"README.TXT", "Oruma/SETUP.EXE", "Oruma/UnInstall.EXE", "Oruma/Skedo.EXE",
                           "Oruma/Quor30.scr", "Oruma/README.TXT", "Quorvel/QuorSetup.EXE", "Quorvel/QUOR30.scr",
                           "Quorvel/QUOR30.hlp", "ZoikSaver/ZoikSaver.scr", "AVDVIEW/AVDVIEW.EXE"})
    EXPECT_TRUE(fs::exists(top / file)) << file;
  EXPECT_NE(support::ReadText(top / "README.TXT").find("\r\n"), std::string::npos) << "Windows line ends";

  const auto setup =
      wine_->Run("unz/savers-windows/Oruma/SETUP.EXE", {}, "next,next,finish", 40000, "unz/savers-windows/Oruma");
  EXPECT_EQ(setup.exitCode, 0) << setup.err;
  EXPECT_TRUE(fs::exists(wine_->SystemFolder() / "ORUMA.SCR"));
}

}  // namespace
