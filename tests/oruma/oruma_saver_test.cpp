// Oruma.SCR end to end: the real program headless in a fresh root, ended as by a key press.

#include <QImage>
#include <map>
#include <optional>
#include <set>

#include "oruma_fixture.h"
#include "program.h"
#include "runtime/settings_file.h"
#include "win/files.h"
#include "win/mapping.h"

namespace {

class OrumaSaverRun : public OrumaTest {
 protected:
  // Runs the saver for a number of its frames, the same picture on any machine, or (no frames)
  // for `ms`, a run judged only by how it ends; returns its exit code. A saver that does not end
  // fails the test at the run's time-out.
  int Run(const std::vector<std::string>& args, int frames, std::optional<int> ms = {}) {
    // Frames at the settings' ends take long in a sanitizer build: a generous limit.
    support::ProgramRun run{
        .program = ORUMA_PROGRAM, .args = args, .folder = dir(), .env = env_, .runMs = ms, .timeoutMs = 240000};
    if (frames > 0) run.runFrames = frames;
    const int code = support::RunProgram(run).exitCode;
    layer::ResetRegistryForTesting();  // read what the saver wrote
    return code;
  }

  std::string Export(const std::string& key) {
    // The counter gives each export its own file, so a second export in a test does not overwrite
    // the first.
    const auto file = dir() / ("export" + std::to_string(++exports_) + ".reg");
    EXPECT_EQ(support::RunProgram({.program = REG_PROGRAM, .args = {"export", key, file.string()}}).exitCode, 0);
    return support::ReadText(file);
  }

  // Runs the saver on a settings file from the command line, with "[D] Star" active before.
  int RunFile(const SettingsFileWriter& file, const std::string& name, int frames) {
    ApplyDefaults();
    LoadModules();
    WriteSaverValue("Active", "[D] Star");
    file.Save(dir() / name);
    layer::ResetRegistryForTesting();
    return Run({"/S", (dir() / name).string()}, frames);
  }
  // After such a run: "[D] Star" is active again, and no test set is left.
  static void ExpectActiveSetRestored() {
    char active[260];
    ASSERT_TRUE(ReadSaverValue("Active", active, sizeof active));
    EXPECT_STREQ(active, "[D] Star");
    EXPECT_FALSE(KeyExists(SetPath(TestingSetName)));
  }

  int exports_ = 0;
  std::map<std::string, std::string> env_ = support::Headless("320x240");

  // The lines of one key's section in an export.
  static std::string Section(const std::string& text, const std::string& key) {
    // The closing bracket and line end are part of the search, so a key does not match its own
    // subkeys. A section ends at a bracket that starts a line; brackets inside a set name such as
    // "[D] Star" do not end it. A missing key gives an empty string, which the tests use to check
    // for absence.
    const std::string head = "[" + key + "]";
    const auto at = text.find(head + "\n");
    if (at == std::string::npos) return {};
    const auto end = text.find("\n[", at + head.size());
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
};

constexpr char SaverKey[] = "HKEY_CURRENT_USER\\Control Panel\\Screen Saver.Oruma";

TEST_F(OrumaSaverRun, RunsBothThreadsEndsAndLeavesTheRegistryAsDesigned) {
  ASSERT_EQ(Run({"/s"}, 90), 0);

  const std::string text = Export(SaverKey);
  EXPECT_NE(Section(text, SaverKey).find("\"Active\"=\"[R] Saved Sound Settings\""), std::string::npos);
  const struct {
    const char* module;
    const char* seconds;
    const char* shifted;
    const char* effect;
  } presets[] = {
      {"Bezier", "0f,00", "01", "05,00"}, {"Cyclic", "0f,00", "01", "05,00"},  {"Pattern", "14,00", "01", "05,00"},
      {"Plasma", "0f,00", "01", "05,00"}, {"Polygon", "0c,00", "00", "05,00"}, {"Sphere", "0f,00", "01", "05,00"},
      {"Stain", "05,00", "01", "05,00"},  {"Star", "14,00", "00", "00,00"},    {"Vortex", "0f,00", "01", "05,00"}};
  for (const auto& p : presets) {
    const std::string set = std::string(SaverKey) + "\\Saved\\[D] " + p.module;
    const std::string palette = Section(text, set + "\\Palette");
    ASSERT_FALSE(palette.empty()) << set;
    EXPECT_NE(palette.find(std::string("\"Seconds\"=hex:") + p.seconds + "\n"), std::string::npos) << set;
    EXPECT_NE(palette.find(std::string("\"Shifted\"=hex:") + p.shifted + ",00,00,00\n"), std::string::npos) << set;
    EXPECT_NE(palette.find(std::string("\"AllEffect\"=hex:") + p.effect + "\n"), std::string::npos) << set;
    EXPECT_NE(palette.find("\"Event\"=hex:d0,07\n"), std::string::npos) << set;
    EXPECT_NE(palette.find("\"RedRampDecay\"=hex:50,00\n"), std::string::npos) << set;
    EXPECT_NE(palette.find("\"BlueScaleHi\"=hex:46,00,00,00\n"), std::string::npos) << set;
    const std::string general = Section(text, set);
    EXPECT_NE(general.find("\"Priority\"=hex:40,00,00,00\n"), std::string::npos) << set;
    EXPECT_NE(general.find("\"ShowInfo\"=hex:01,00,00,00\n"), std::string::npos) << set;
    EXPECT_FALSE(Section(text, set + "\\Modules\\" + p.module).empty()) << set;
    for (const char* other : ModuleNames) {
      if (std::string(other) == p.module) continue;
      EXPECT_TRUE(Section(text, set + "\\Modules\\" + other).empty()) << set;
    }
  }
  const std::string sound = std::string(SaverKey) + "\\Saved\\[R] Saved Sound Settings";
  EXPECT_FALSE(Section(text, sound + "\\Modules\\Random").empty());
  EXPECT_NE(Section(text, sound + "\\Palette").find("\"Seconds\"=hex:10,00\n"), std::string::npos);
  EXPECT_NE(Section(text, sound).find("\"ShowInfo\"=hex:01,00,00,00\n"), std::string::npos);
  EXPECT_EQ(text.find("Testing Current Settings"), std::string::npos);

  EXPECT_NE(Export("HKEY_CURRENT_USER\\Software\\Oruma").find("\"Current Version\"=dword:00030000"), std::string::npos);
}

TEST_F(OrumaSaverRun, ASettingsFileOnTheCommandLineIsShownAndUndone) {
  // A file holding the Stain module and a palette.
  SettingsFileWriter file;
  file.Dword("Modules\\Stain", "Control0", 3);
  file.Dword("", "ShowName", 1);
  ASSERT_EQ(RunFile(file, "Calm.ORU", 72), 0);
  ExpectActiveSetRestored();
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, "Software\\Oruma", "Current Version"), 0x00030000u);
}

// A settings file is outside input: one whose every control and range reaches far beyond the
// limits still gives a picture, and the saver ends on the key as always. Bezier (a 200-pixel
// pen over the whole screen), Cyclic (thousands of nested shapes a step) and Effect (nothing
// of its own to transform) at their ends draw no picture worth counting in 1.5 s, and with
// Cyclic a step takes seconds; the key still ends that saver.
TEST_F(OrumaSaverRun, ASettingsFileBeyondEveryLimitShowsAPictureAndEndsOnTheKey) {
  const struct {
    const char* name;
    std::vector<const char*> modules;
    bool picture;
  } cases[] = {
      {"the modules that paint alone", {"Pattern", "Plasma", "Polygon", "Sphere", "Stain", "Star", "Vortex"}, true},
      {"Bezier, Cyclic and Effect", {"Bezier", "Cyclic", "Effect"}, false},
  };
  for (const auto& c : cases) {
    SettingsFileWriter file;
    for (const char* module : c.modules) {
      const std::string key = std::string("Modules\\") + module;
      for (int i = 0; i < 9; ++i) {
        const std::string n = std::to_string(i);
        file.Dword(key, "Control" + n, 30000);
        file.Dword(key, "RangeLo" + n, 30000);
        file.Dword(key, "RangeHi" + n, 0x7fffffff);
        file.Dword(key, "Check" + n, i % 2 == 0 ? 1 : 2);  // Random and Oscillate
        file.Dword(key, "Sense" + n, 0x7fffffff);
      }
      file.Dword(key, "Control9", 10);
    }
    file.Dword("", "ClearFirst", 1);
    const auto path = dir() / "Wild.ORU";
    file.Save(path);
    const auto png = dir() / "wild.png";
    env_["SAVERS_CAPTURE"] = png.string();
    std::filesystem::remove(png);
    // A picture after 12 frames; the other run, whose steps take seconds, after 1.5 s.
    ASSERT_EQ(c.picture ? Run({"/S", path.string()}, 12) : Run({"/S", path.string()}, 0, 1500), 0) << c.name;
    EXPECT_FALSE(KeyExists(SetPath(TestingSetName))) << c.name;
    if (c.picture) {
      QImage shot;
      ASSERT_TRUE(shot.load(QString::fromStdString(png.string()))) << c.name;
      std::set<QRgb> colours;
      for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
      EXPECT_GT(colours.size(), 8u) << c.name;
    }
  }
}

// A file the import refuses part-way (here a record whose key path climbs out of the set) is not
// shown, and leaves no part of a set behind: the saver runs the active set, which stays active.
TEST_F(OrumaSaverRun, ASettingsFileRefusedPartWayLeavesNoSetBehind) {
  SettingsFileWriter file;
  file.Dword("Modules\\Stain", "Control0", 3);
  file.Dword("Modules\\\\Stain", "Control1", 4);
  file.Dword("", "ShowName", 1);
  ASSERT_EQ(RunFile(file, "Half.ORU", 36), 0);
  ExpectActiveSetRestored();
}

TEST_F(OrumaSaverRun, ABlockOfAnotherLayoutStopsTheSaverBeforeItsWindow) {
  HANDLE mine = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, SoundBlockSize, SoundBlockName);
  ASSERT_NE(mine, nullptr);
  auto* b = static_cast<SharedSoundBlock*>(MapViewOfFile(mine, FILE_MAP_ALL_ACCESS, 0, 0, SoundBlockSize));
  Set(b, blockSize, SoundBlockSize);
  Set(b, layoutVersion, 2);
  env_["SAVERS_CAPTURE"] = (dir() / "none.png").string();
  Run({"/s"}, 0, 600000);  // ends at once, or the run's time-out fails the test
  EXPECT_EQ(Get(b, mismatchCode), 2);
  EXPECT_EQ(Get(b, saverError), 1);
  EXPECT_FALSE(std::filesystem::exists(dir() / "none.png"));
  UnmapViewOfFile(b);
  CloseHandle(mine);
}

}  // namespace
