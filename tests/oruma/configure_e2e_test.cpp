// Oruma.SCR /c end to end: the configuration sheet driven headless through scripted input, and
// what it leaves in the registry.

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "layer/process.h"
#include "oruma_fixture.h"
#include "win/process.h"
#include "win/system.h"

namespace {

class ConfigureRun : public OrumaTest {
 protected:
  void SetUp() override {
    OrumaTest::SetUp();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SAVERS_SCREEN", "640x480", 1);
    // A safety net: a sheet still open then is cancelled.
    setenv("SAVERS_RUN_MS", "30000", 1);
  }
  void TearDown() override {
    for (const char* v : {"SAVERS_SCREEN", "SAVERS_RUN_MS", "SAVERS_ANSWERS", "SAVERS_DUMP", "SAVERS_UI_LOG"})
      unsetenv(v);
    OrumaTest::TearDown();
  }

  // Runs the configuration with these answers; returns the dump lines.
  std::vector<std::string> Run(const std::string& answers) {
    const auto dump = dir() / "dump.jsonl";
    const auto log = dir() / "ui.jsonl";
    std::filesystem::remove(dump);
    std::filesystem::remove(log);
    setenv("SAVERS_ANSWERS", answers.c_str(), 1);
    setenv("SAVERS_DUMP", dump.c_str(), 1);
    setenv("SAVERS_UI_LOG", log.c_str(), 1);
    std::string line = layer::QuoteArgument(ORUMA_PROGRAM) + " /c";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, dir().c_str(), &si, &pi));
    if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "Oruma.SCR /c did not end";
      TerminateProcess(pi.hProcess, 99);
      WaitForSingleObject(pi.hProcess, 10000);
    }
    DWORD code = 999;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    layer::ResetRegistryForTesting();  // read what the configuration wrote
    uiLog_ = Lines(log);
    return Lines(dump);
  }

  static std::vector<std::string> Lines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  static std::string Active() {
    const auto bytes = Value("Control Panel\\Screen Saver.Oruma", "Active");
    std::string text(bytes.begin(), bytes.end());
    return text.substr(0, text.find('\0'));
  }

  // The dump line of control `id` of kind `kind` whose text is `text`, or "".
  static std::string Find(const std::vector<std::string>& dump, int id, const std::string& kind,
                          const std::string& text) {
    const std::string wanted = "\"id\":" + std::to_string(id) + ",\"kind\":\"" + kind + "\",\"text\":\"" + text + "\"";
    for (const auto& line : dump)
      if (line.find(wanted) != std::string::npos) return line;
    return {};
  }

  std::vector<std::string> uiLog_;
};

TEST_F(ConfigureRun, OkStoresExactlyTheChangedStateAsScratchAndMakesItActive) {
  // First run: the presets and the sound set are written; nothing changed, OK writes nothing.
  Run("ok");
  const std::string before = Active();
  EXPECT_EQ(before, "[R] Saved Sound Settings");
  EXPECT_FALSE(KeyExists(SetPath("Scratch")));
  const long seconds = Number(PalettePath(before), "Seconds");

  // Cyclic on; its "Number of Objects" to 50 and "Spasticity" following a band; the cycle rate
  // to 100; the red channel following the volume.
  Run("check:1041,tab:1,slide:1099=50,select:1170=6,tab:11,slide:1040=100,tab:12,select:1285=2,ok");
  EXPECT_EQ(Active(), "Scratch");
  EXPECT_EQ(Number(ModulePath("Scratch", "Cyclic"), "Control0"), 50);
  EXPECT_EQ(Number(ModulePath("Scratch", "Cyclic"), "Check1"), 6);  // a band stays a band here
  EXPECT_EQ(Number(PalettePath("Scratch"), "CycleRate"), 100);
  EXPECT_EQ(Number(PalettePath("Scratch"), "RedSource"), 3);
  // What was not touched is the loaded set's.
  EXPECT_EQ(Number(PalettePath("Scratch"), "Seconds"), seconds);
  EXPECT_EQ(Number(PalettePath("Scratch"), "GreenSource"), Number(PalettePath(before), "GreenSource"));
  EXPECT_TRUE(KeyExists(ModulePath("Scratch", "Random")));
  EXPECT_FALSE(KeyExists(ModulePath("Scratch", "Bezier")));

  // Opening again shows what was saved, on "Main Settings" first.
  const auto dump = Run("tab:1,tab:11,cancel");
  EXPECT_NE(Find(dump, 1000, "edit", "50"), "");
  EXPECT_NE(Find(dump, 1170, "combobox", "150Hz"), "");
  EXPECT_NE(Find(dump, 1008, "edit", "100"), "");
  EXPECT_NE(Find(dump, 1078, "combobox", "Scratch"), "");
  ASSERT_FALSE(uiLog_.empty());
  EXPECT_NE(uiLog_.back().find("\"caption\":\"Oruma v3.0.0\""), std::string::npos) << uiLog_.back();
}

TEST_F(ConfigureRun, CancelWritesNothingAndSavedSetsChangeAtOnce) {
  Run("ok");
  const std::string before = Active();
  Run("check:1021,tab:11,slide:1045=5,cancel");
  EXPECT_EQ(Active(), before);
  EXPECT_FALSE(KeyExists(SetPath("Scratch")));

  // "Save Selection" stores the set under the typed name and makes it active, even on Cancel.
  Run("check:1021,type:1078=Blue,click:1080,cancel");
  EXPECT_EQ(Active(), "Blue");
  EXPECT_TRUE(KeyExists(ModulePath("Blue", "Bezier")));
  // Choosing a set in the list loads it and makes it active.
  Run("select:1078=" + before + ",cancel");
  EXPECT_EQ(Active(), before);
  // "Delete Selection" removes the named set; "Active" stays as it is.
  Run("type:1078=blue,click:1077,cancel");
  EXPECT_FALSE(KeyExists(SetPath("Blue")));
  EXPECT_EQ(Active(), before);
  // A name that matches no entry deletes nothing.
  Run("type:1078=Nothing,click:1077,cancel");
  EXPECT_TRUE(KeyExists(SetPath(before)));
}

TEST_F(ConfigureRun, PreviewTestsTheSettingsAndComingBackRestoresActive) {
  Run("ok");
  const std::string before = Active();
  // The test saver runs briefly (SAVERS_RUN_MS reaches it too); the sheet closes before it.
  setenv("SAVERS_RUN_MS", "1500", 1);
  Run("click:1085,wait:300,cancel");
  EXPECT_FALSE(KeyExists(SetPath("Testing Current Settings")));
  EXPECT_EQ(Active(), before);
  // The test saver ends before its root goes away.
  Sleep(2500);
}

TEST_F(ConfigureRun, ModuleRowsClampTypedValuesAndFollowTheirSource) {
  // On the Cyclic page: a typed 500 is clamped to 99 when the box is left; "Spasticity" follows
  // the oscillator (range and sense shown, fixed value hidden); its sense goes down from 10 once
  // and cannot go above 10.
  const auto dump = Run("tab:1,slide:1099=10,type:1000=500,select:1170=2,spin:1148=up,spin:1148=down,"
                        "spin:1148=down,spin:1148=up,cancel");
  auto visible = [&](int id, const char* kind) {
    const std::string wanted = "\"id\":" + std::to_string(id) + ",\"kind\":\"" + kind + "\"";
    for (const auto& line : dump)
      if (line.find(wanted) != std::string::npos) return line.find("\"visible\":true") != std::string::npos;
    ADD_FAILURE() << "no control " << id;
    return false;
  };
  EXPECT_NE(Find(dump, 1000, "edit", "99"), "");
  EXPECT_NE(Find(dump, 1099, "trackbar", "99"), "");
  EXPECT_FALSE(visible(1090, "trackbar"));
  EXPECT_FALSE(visible(1001, "edit"));
  for (int id : {1180, 1190}) EXPECT_TRUE(visible(id, "trackbar")) << id;
  for (int id : {1200, 1210, 1149}) EXPECT_TRUE(visible(id, "edit")) << id;
  EXPECT_TRUE(visible(1148, "updown"));
  EXPECT_NE(Find(dump, 1149, "edit", "9"), "");
  // Row 0 is not sound-capable and keeps its fixed value.
  EXPECT_TRUE(visible(1099, "trackbar"));
}

TEST_F(ConfigureRun, SoundPageTellsWhetherTheAnalyserWorksWithTheSaver) {
  struct Case {
    DWORD version;  // 0: not installed
    const char* status;
  };
  const Case cases[] = {
      {0, "Aurvox has not been installed -- sound synchronization is unavaliable!"},
      {0x00020002,
       "You are running version 2.2 of Aurvox.  This version is not fully compatible withversion 3.0 of The Orumatic "
       "Screen Saver.  Please download the latest versions of both packages."},
      {0x00020003, "Aurvox must be running in order for sound synchronization to function."},
  };
  for (const Case& c : cases) {
    if (c.version != 0)
      WriteRegistryDword(HKEY_CURRENT_USER, "Software\\Aurvox", "Current Version", REG_DWORD, c.version);
    const auto dump = Run("tab:12,cancel");
    EXPECT_NE(Find(dump, 1110, "edit", c.status), "") << c.status;
  }
}

// Every page's texts and control ids, as the dump of a run that visits every tab shows them.
TEST_F(ConfigureRun, EveryPageHasItsControlsAndTexts) {
  std::string answers;
  for (int tab = 0; tab < 15; ++tab) answers += "tab:" + std::to_string(tab) + ",";
  const auto dump = Run(answers + "cancel");
  ASSERT_FALSE(uiLog_.empty());
  EXPECT_NE(uiLog_.back().find("\"pages\":[\"Beziers\",\"Cyclics\",\"Pattern\",\"Plasma\",\"Polygons\",\"Spheres\","
                               "\"Stain\",\"Star\",\"Vortex\",\"Effects\",\"Random\",\"Palette\",\"Sound\","
                               "\"Main Settings\",\"Display\"]"),
            std::string::npos)
      << uiLog_.back();
  struct Expected {
    int id;
    const char* kind;
    const char* text;
  };
  const Expected table[] = {
      // Main Settings
      {1021, "checkbox", "Bezier"}, {1041, "checkbox", "Cyclic"}, {1060, "checkbox", "Pattern"},
      {1061, "checkbox", "Plasma"}, {1062, "checkbox", "Polygon"}, {1082, "checkbox", "Sphere"},
      {1083, "checkbox", "Stain"}, {1084, "checkbox", "Star"}, {1099, "checkbox", "Vortex"},
      {1046, "checkbox", "Effect"}, {1070, "checkbox", "Random"}, {1065, "radio", "High"},
      {1067, "radio", "Normal"}, {1066, "radio", "Low"}, {1036, "checkbox", "Clear screen"},
      {1291, "checkbox", "Show Titles"}, {1080, "button", "Save Selection"}, {1077, "button", "Delete Selection"},
      {1047, "button", "Export"}, {1054, "button", "Import"}, {1085, "button", "Preview"},
      {1059, "edit", "All screen saver features are fully functional in this video mode."},
      // module pages: the test buttons are captioned for their module
      {1086, "button", "Test Bezier Settings"}, {1086, "button", "Test Cyclic Settings"},
      {1086, "button", "Test Random Settings"}, {1085, "button", "Test All Settings"},
      // Palette
      {1088, "checkbox", "Group Together"}, {1081, "checkbox", "Independent RGB shifting"},
      {1082, "checkbox", "Scroll Forward"}, {1085, "button", "Test Palette Settings"},
      // Sound
      {1038, "checkbox", "Allow Palette Sync"}, {1041, "checkbox", "Allow Drawing Sync"},
      {1042, "checkbox", "Turbo Mode"}, {1044, "checkbox", "Auto Adjust Gain"}, {1039, "checkbox", "Display CD Info"},
      {1043, "checkbox", "Auto run Aurvox"}, {1109, "button", "Launch Aurvox"},
      // Display
      {1104, "button", "&Switch To"}, {2, "button", "&Test"}, {1040, "edit", "Default"},
  };
  for (const Expected& e : table) EXPECT_NE(Find(dump, e.id, e.kind, e.text), "") << e.id << " " << e.text;

  // Rows and captions of two module pages, and the source choices of a row that is not
  // sound-capable and of one that is.
  auto statics = std::set<std::string>{};
  for (const auto& line : dump)
    if (line.find("\"kind\":\"static\"") != std::string::npos || line.find("\"kind\":\"groupbox\"") != std::string::npos)
      statics.insert(line);
  auto hasStatic = [&](const std::string& text) {
    for (const auto& line : statics)
      if (line.find("\"text\":\"" + text + "\"") != std::string::npos) return true;
    return false;
  };
  for (const char* caption : {"Beziers", "Trail Length", "Number of Objects", "Planar Symmetry", "Collapse rate",
                              "Actv/Svd/Snd", "<unused>", "Mirroring/Border", "Current Mode:",
                              "Run screen saver in:", "Available Modes:", "Control Settings", "Source", "Animation method",
                              "Audio / Color Intensity", "Saved Settings", "CPU Usage"})
    EXPECT_TRUE(hasStatic(caption)) << caption;
  const std::string setRandom = "\"items\":[\"Set\",\"Random\"]";
  const std::string all =
      "\"items\":[\"Set\",\"Random\",\"Oscillate\",\"Volume\",\"Left\",\"Right\",\"150Hz\",\"400Hz\",\"600Hz\","
      "\"800Hz\",\"1KHz\",\"1.5KHz\",\"2KHz\",\"2.5KHz\",\"3.25KHz\",\"4KHz\",\"5KHz\",\"6.25KHz\",\"8KHz\","
      "\"10KHz\",\"12.5KHz\",\"18KHz\"]";
  bool sawShort = false, sawLong = false, sawSound = false;
  for (const auto& line : dump) {
    if (line.find("\"id\":1169,") != std::string::npos && line.find(setRandom) != std::string::npos) sawShort = true;
    if (line.find("\"id\":1170,") != std::string::npos && line.find(all) != std::string::npos) sawLong = true;
    if (line.find("\"id\":1285,") != std::string::npos && line.find("\"items\":[\"Unused\",\"Oscillate\"") !=
                                                              std::string::npos)
      sawSound = true;
  }
  EXPECT_TRUE(sawShort);
  EXPECT_TRUE(sawLong);
  EXPECT_TRUE(sawSound);
}

}  // namespace
