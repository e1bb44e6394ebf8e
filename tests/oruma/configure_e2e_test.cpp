// Oruma.SCR /c end to end: the configuration sheet driven headless through scripted input, and
// what it leaves in the registry.

#include <QJsonArray>
#include <algorithm>
#include <vector>

#include "oruma_fixture.h"
#include "program.h"
#include "wait.h"
#include "win/system.h"

namespace {

using support::JsonLog;

class ConfigureRun : public OrumaTest {
 protected:
  // Runs the configuration with these answers; returns the dump. The run time is a safety net:
  // a sheet still open then is cancelled.
  JsonLog Run(const std::string& answers, int runMs = 30000) {
    auto run = support::RunProgram({.program = ORUMA_PROGRAM,
                                    .args = {"/c"},
                                    .folder = dir(),
                                    .env = support::Headless("640x480"),
                                    .answers = answers,
                                    .runMs = runMs});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    layer::ResetRegistryForTesting();  // read what the configuration wrote
    uiLog_ = std::move(run.uiLog);
    return std::move(run.dump);
  }

  static std::string Active() {
    const auto bytes = Value("Control Panel\\Screen Saver.Oruma", "Active");
    std::string text(bytes.begin(), bytes.end());
    return text.substr(0, text.find('\0'));
  }

  // Whether the dump holds control `id` of kind `kind` showing `text`.
  static bool Shows(const JsonLog& dump, int id, const std::string& kind, const std::string& text) {
    return dump.Has(kind, {{"id", id}, {"text", QString::fromStdString(text)}});
  }

  JsonLog uiLog_;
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
  EXPECT_TRUE(Shows(dump, 1000, "edit", "50"));
  EXPECT_TRUE(Shows(dump, 1170, "combobox", "150Hz"));
  EXPECT_TRUE(Shows(dump, 1008, "edit", "100"));
  EXPECT_TRUE(Shows(dump, 1078, "combobox", "Scratch"));
  ASSERT_FALSE(uiLog_.empty());
  EXPECT_EQ(support::Text(uiLog_.entries().back(), "caption"), "Oruma v3.0.0") << uiLog_.text();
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

// Each button of the main page and what OK stores for it, from the sound set's Normal
// priority, cleared screen and hidden titles; and the saved-set list after "Save Selection".
TEST_F(ConfigureRun, EachMainPageButtonStoresItsOwnValue) {
  Run("ok");
  const struct {
    const char* answers;
    const char* value;
    long stored;
  } cases[] = {
      {"click:1065,ok", "Priority", 128},            // High
      {"click:1066,ok", "Priority", 64},             // Low
      {"click:1065,click:1067,ok", "Priority", 32},  // Normal, after another
      {"check:1036=0,ok", "ClearFirst", 0},
      {"check:1291=1,ok", "ShowName", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    Run(c.answers);
    EXPECT_EQ(Active(), "Scratch");
    EXPECT_EQ(Number(SetPath("Scratch"), c.value), c.stored);
    Run("select:1078=[R] Saved Sound Settings,ok");  // the starting point again
  }

  // A saved set joins the list at once, and is there when the sheet opens again.
  for (const char* answers : {"type:1078=Mine,click:1080,cancel", "cancel"}) {
    SCOPED_TRACE(answers);
    const auto box = Run(answers).First("combobox", {{"id", 1078}});
    ASSERT_TRUE(box.has_value());
    const auto items = (*box)["items"].toArray();
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const auto& v) { return v.toString() == "Mine"; }));
  }
}

TEST_F(ConfigureRun, PreviewTestsTheSettingsAndComingBackRestoresActive) {
  Run("ok");
  const std::string before = Active();
  // The test saver runs briefly (SAVERS_RUN_MS reaches it too); the sheet closes before it.
  Run("click:1085,wait:300,cancel", 1500);
  EXPECT_FALSE(KeyExists(SetPath("Testing Current Settings")));
  EXPECT_EQ(Active(), before);
  // The test saver ends before its root goes away.
  EXPECT_TRUE(support::WaitUntil([&] { return !support::AnyProgramRunsIn(root()); }, 30000));
}

TEST_F(ConfigureRun, ModuleRowsClampTypedValuesAndFollowTheirSource) {
  // On the Cyclic page: a typed 500 is clamped to 99 when the box is left; "Spasticity" follows
  // the oscillator (range and sense shown, fixed value hidden); its sense goes down from 10 once
  // and cannot go above 10.
  const auto dump =
      Run("tab:1,slide:1099=10,type:1000=500,select:1170=2,spin:1148=up,spin:1148=down,"
          "spin:1148=down,spin:1148=up,cancel");
  auto visible = [&](int id, const char* kind) {
    const auto control = dump.First(kind, {{"id", id}});
    if (!control) ADD_FAILURE() << "no control " << id;
    return control && (*control)["visible"].toBool();
  };
  EXPECT_TRUE(Shows(dump, 1000, "edit", "99"));
  EXPECT_TRUE(Shows(dump, 1099, "trackbar", "99"));
  EXPECT_FALSE(visible(1090, "trackbar"));
  EXPECT_FALSE(visible(1001, "edit"));
  for (int id : {1180, 1190}) EXPECT_TRUE(visible(id, "trackbar")) << id;
  for (int id : {1200, 1210, 1149}) EXPECT_TRUE(visible(id, "edit")) << id;
  EXPECT_TRUE(visible(1148, "updown"));
  EXPECT_TRUE(Shows(dump, 1149, "edit", "9"));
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
    EXPECT_TRUE(Shows(dump, 1110, "edit", c.status)) << c.status;
  }
}

// The Sound page shown before a set is loaded on the main page holds the older values: OK
// keeps the loaded set's switches and ranges rather than taking the page's back.
TEST_F(ConfigureRun, OkAfterALoadKeepsTheLoadedSetsSoundSettings) {
  Run("ok");
  // "Loud": titles of the music hidden, the analyser started with the saver, red from 10 to 90.
  Run("tab:12,check:1039=0,check:1043=1,slide:1270=10,slide:1288=90,tab:13,type:1078=Loud,click:1080,cancel");
  ASSERT_EQ(Active(), "Loud");
  ASSERT_EQ(Number(SetPath("Loud"), "ShowInfo"), 0);
  ASSERT_EQ(Number(SetPath("Loud"), "AutoRun"), 1);
  const std::string sound = "[R] Saved Sound Settings";
  // The Sound page shows "Loud"; the sound set is loaded, a priority changed, OK.
  Run("tab:12,tab:13,select:1078=" + sound + ",click:1065,ok");
  EXPECT_EQ(Active(), "Scratch");
  for (const char* value : {"ShowInfo", "AutoRun"})
    EXPECT_EQ(Number(SetPath("Scratch"), value), Number(SetPath(sound), value)) << value;
  for (const char* value : {"RedScaleLo", "RedScaleHi"})
    EXPECT_EQ(Number(PalettePath("Scratch"), value), Number(PalettePath(sound), value)) << value;
  EXPECT_EQ(Number(SetPath("Scratch"), "Priority"), 128);
}

// The Display page tells of one screen: the palette display the saver draws on, 8 bits at the
// mode's size, at the start, after a switch, and after a test has come back.
TEST_F(ConfigureRun, TheDisplayPageFollowsTheModeAt256Colours) {
  const auto start = Run("tab:14,cancel");
  EXPECT_TRUE(Shows(start, 1039, "edit", "256 Colors at 640x480")) << start.text();
  const auto list = start.First("listbox", {{"id", 1043}});
  ASSERT_TRUE(list.has_value());
  const auto items = (*list)["items"].toArray();
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0].toString().toStdString().rfind("256 Colors at 640x480", 0), 0u)
      << items[0].toString().toStdString();
  int big = -1;  // the first 256-colour mode of 800 x 600
  for (int i = 0; i < items.size() && big < 0; ++i)
    if (items[i].toString().startsWith("256 Colors at 800x600")) big = i;
  ASSERT_GE(big, 0);

  const auto switched = Run("tab:14,select:1043=" + std::to_string(big) + ",click:1104,cancel");
  EXPECT_TRUE(Shows(switched, 1039, "edit", "256 Colors at 800x600")) << switched.text();
  // A test switches for five seconds and back to the mode stored by the switch.
  const auto tested = Run("tab:14,select:1043=0,click:2,ok,ok,cancel");
  EXPECT_TRUE(Shows(tested, 1039, "edit", "256 Colors at 800x600")) << tested.text();
}

// Every page's texts and control ids, as the dump of a run that visits every tab shows them.
TEST_F(ConfigureRun, EveryPageHasItsControlsAndTexts) {
  std::string answers;
  for (int tab = 0; tab < 15; ++tab) answers += "tab:" + std::to_string(tab) + ",";
  const auto dump = Run(answers + "cancel");
  ASSERT_FALSE(uiLog_.empty());
  EXPECT_EQ(support::Texts(uiLog_.entries().back(), "pages"),
            (std::vector<std::string>{"Beziers", "Cyclics", "Pattern", "Plasma", "Polygons", "Spheres", "Stain", "Star",
                                      "Vortex", "Effects", "Random", "Palette", "Sound", "Main Settings", "Display"}))
      << uiLog_.text();
  struct Expected {
    int id;
    const char* kind;
    const char* text;
  };
  // clang-format off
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
  // clang-format on
  for (const Expected& e : table) EXPECT_TRUE(Shows(dump, e.id, e.kind, e.text)) << e.id << " " << e.text;

  // Rows and captions of two module pages, and the source choices of a row that is not
  // sound-capable and of one that is.
  auto hasStatic = [&](const char* text) {
    const support::Fields fields{{"text", QString(text)}};
    return dump.Has("static", fields) || dump.Has("groupbox", fields);
  };
  for (const char* caption :
       {"Beziers", "Trail Length", "Number of Objects", "Planar Symmetry", "Collapse rate", "Actv/Svd/Snd", "<unused>",
        "Mirroring/Border", "Current Mode:", "Run screen saver in:", "Available Modes:", "Control Settings", "Source",
        "Animation method", "Audio / Color Intensity", "Saved Settings", "CPU Usage"})
    EXPECT_TRUE(hasStatic(caption)) << caption;
  // The item lists of every control `id` (pages reuse ids).
  const auto items = [&](int id) {
    std::vector<std::vector<std::string>> all;
    for (const QJsonObject& c : dump.All("", {{"id", id}})) all.push_back(support::Texts(c, "items"));
    return all;
  };
  const std::vector<std::string> setRandom{"Set", "Random"};
  const std::vector<std::string> all{"Set",   "Random",  "Oscillate", "Volume", "Left",    "Right",  "150Hz",   "400Hz",
                                     "600Hz", "800Hz",   "1KHz",      "1.5KHz", "2KHz",    "2.5KHz", "3.25KHz", "4KHz",
                                     "5KHz",  "6.25KHz", "8KHz",      "10KHz",  "12.5KHz", "18KHz"};
  const auto any = [](const std::vector<std::vector<std::string>>& lists, auto&& fits) {
    return std::any_of(lists.begin(), lists.end(), fits);
  };
  EXPECT_TRUE(any(items(1169), [&](const auto& list) { return list == setRandom; }));
  EXPECT_TRUE(any(items(1170), [&](const auto& list) { return list == all; }));
  EXPECT_TRUE(any(items(1285),
                  [](const auto& list) { return list.size() >= 2 && list[0] == "Unused" && list[1] == "Oscillate"; }));
}

}  // namespace
