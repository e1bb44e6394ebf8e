// The Random module driven through the module table: which modules a switch ends and starts,
// which saved sets it loads, what a loaded set may not change, and when it switches.

#include "modules/random.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "layer/display.h"
#include "modules/modules.h"
#include "oruma_fixture.h"
#include "win/system.h"

namespace {

// What the drawing modules' callbacks were asked to do, in order: 'C' create, 'S' start,
// 'D' destroy, with the module index.
struct Call {
  char what;
  int module;
  bool operator==(const Call&) const = default;
};
std::vector<Call> Calls;

int Index(ModuleRecord* r) { return static_cast<int>(r - ModuleTable); }
int StubStep(ModuleRecord*) { return 0; }
int StubPrepare(ModuleRecord*) { return 0; }
int StubCreate(ModuleRecord* r) {
  Calls.push_back({'C', Index(r)});
  return 0;
}
int StubStart(ModuleRecord* r) {
  Calls.push_back({'S', Index(r)});
  return 0;
}
int StubDestroy(ModuleRecord* r) {
  Calls.push_back({'D', Index(r)});
  return 0;
}

// Runs on across the tests, as the tick count does: the module's next switch outlives a run.
DWORD Now = 100000;
DWORD FakeClock() { return Now; }

class RandomModuleTest : public OrumaTest {
 protected:
  void SetUp() override {
    OrumaTest::SetUp();
    LoadModules();
    // Only the sets a test writes exist.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Oruma\\Saved");
    for (int m = 0; m < RandomModule; ++m) RegisterModule(m, StubStep, StubPrepare, StubCreate, StubStart, StubDestroy);
    RandomDestroy(random());
    SetCountGuess = 1000;
    // Past any switch a run on the real clock may have scheduled (at most 1000 s ahead).
    Now = std::max(Now, GetTickCount() + 1000001u);
    RandomClock = FakeClock;
    Calls.clear();
  }
  void TearDown() override {
    RandomDestroy(random());
    RandomClock = GetTickCount;
    OrumaTest::TearDown();
  }

  static ModuleRecord* random() { return &ModuleTable[RandomModule]; }
  // The Random module's controls: mode, maximum at once, duration, random controls, clear.
  static void Controls(int mode, int maximum, int duration = 16, int randomControls = 0, int clear = 0) {
    ModuleRecord* r = random();
    r->value[0] = mode;
    r->value[1] = maximum;
    r->value[2] = duration;
    r->value[3] = randomControls;
    r->value[4] = clear;
  }
  static void Activate(std::initializer_list<int> modules) {
    std::memset(ModuleActive, 0, sizeof ModuleActive);
    for (int m : modules) ModuleActive[m] = 1;
  }
  static std::set<int> ActiveDrawing() {
    std::set<int> s;
    for (int m = 0; m < RandomModule; ++m)
      if (ModuleActive[m]) s.insert(m);
    return s;
  }
  // A saved set holding the given modules and general values.
  static void WriteSet(const std::string& name, std::initializer_list<int> modules,
                       std::initializer_list<std::pair<const char*, int>> general = {}) {
    for (int m : modules) WriteNumberAt(ModulePath(name, ModuleNames[m]), "Control9", 4, 1);
    for (const auto& [value, number] : general) WriteNumberAt(SetPath(name), value, 4, number);
    if (general.size() == 0) WriteNumberAt(SetPath(name), "AutoRun", 4, 0);
  }
  // One switch that is due, as the frame loop makes it.
  static void SwitchNow() {
    Now += 1000000;
    RandomStep(random());
  }
};

TEST_F(RandomModuleTest, ModeZeroPicksOnlyAmongTheModulesActiveWhenTheRunBegan) {
  Activate({ModuleBezier, ModuleStar, RandomModule});
  Controls(0, 1);
  std::set<int> seen;
  for (int n = 0; n < 100; ++n) {
    SwitchNow();
    const auto active = ActiveDrawing();
    ASSERT_EQ(active.size(), 1u);
    ASSERT_TRUE(active.count(ModuleBezier) || active.count(ModuleStar));
    ASSERT_EQ(ModuleActive[RandomModule], 1);
    seen.insert(*active.begin());
  }
  EXPECT_EQ(seen, (std::set<int>{ModuleBezier, ModuleStar}));  // the snapshot stays that of the start
}

TEST_F(RandomModuleTest, MaximumAtOnceCountsARepeatedPickTwice) {
  Activate({ModuleBezier, ModuleStar, RandomModule});
  Controls(0, 2);
  std::set<std::size_t> sizes;
  for (int n = 0; n < 200; ++n) {
    SwitchNow();
    const auto active = ActiveDrawing();
    ASSERT_TRUE(active.size() == 1 || active.size() == 2);
    for (int m : active) ASSERT_TRUE(m == ModuleBezier || m == ModuleStar);
    sizes.insert(active.size());
  }
  EXPECT_EQ(sizes, (std::set<std::size_t>{1, 2}));

  // Ten picks of the one module of the snapshot start it once.
  RandomDestroy(random());
  Activate({ModuleVortex, RandomModule});
  Controls(0, 10);
  SwitchNow();
  EXPECT_EQ(ActiveDrawing(), (std::set<int>{ModuleVortex}));
}

TEST_F(RandomModuleTest, ASnapshotWithoutDrawingModulesStartsOneModuleAfter202Picks) {
  for (unsigned seed : {1u, 7u, 12345u}) {
    RandomDestroy(random());
    Activate({RandomModule});
    Controls(0, 3);
    crt::srand(seed);
    std::vector<int> draws(203);
    for (int& d : draws) d = crt::rand();
    crt::srand(seed);
    SwitchNow();
    EXPECT_EQ(ActiveDrawing(), (std::set<int>{draws[202] % 10})) << "seed " << seed;
    EXPECT_EQ(ModuleActive[RandomModule], 1);
  }
}

TEST_F(RandomModuleTest, ASwitchEndsTheRunningModulesThenStartsTheNewOnesInIndexOrder) {
  Activate({ModuleCyclic, ModuleStar, RandomModule});
  Controls(0, 10);  // both of the snapshot, almost surely
  SwitchNow();
  Calls.clear();
  SwitchNow();
  const std::vector<Call> expected = {{'D', ModuleCyclic}, {'D', ModuleStar}, {'C', ModuleCyclic},
                                      {'S', ModuleCyclic}, {'C', ModuleStar}, {'S', ModuleStar}};
  EXPECT_EQ(Calls, expected);
}

TEST_F(RandomModuleTest, ASwitchComesAtTheFirstStepAfterTheDurationHasPassed) {
  Activate({ModuleBezier, RandomModule});
  Controls(0, 1, 16);
  SwitchSelection(random());  // the module's start switches at once
  const auto destroys = [] {
    int n = 0;
    for (const Call& c : Calls) n += c.what == 'D';
    return n;
  };
  const int before = destroys();
  Now += 16000;
  RandomStep(random());
  EXPECT_EQ(destroys(), before);
  Now += 1;
  RandomStep(random());
  EXPECT_EQ(destroys(), before + 1);
  RandomStep(random());
  EXPECT_EQ(destroys(), before + 1);  // the next one is 16 s later again
}

TEST_F(RandomModuleTest, RandomControlsGiveEveryControlTheSourceRandom) {
  Activate({ModuleStar, RandomModule});
  Controls(0, 1, 16, 1);
  SwitchNow();
  const ModuleRecord& star = ModuleTable[ModuleStar];
  for (int i = 0; i < ControlCount; ++i) {
    EXPECT_EQ(star.source[i], SourceRandom) << i;
    const int lo = std::min(star.rangeLo[i], star.rangeHi[i]), hi = std::max(star.rangeLo[i], star.rangeHi[i]);
    EXPECT_GE(star.value[i], lo) << i;
    EXPECT_LE(star.value[i], hi) << i;
  }
  // Without the switch, the stored sources stay.
  ModuleTable[ModuleBezier].source[0] = SourceSet;
  RandomDestroy(random());
  Activate({ModuleBezier, RandomModule});
  Controls(0, 1);
  SwitchNow();
  EXPECT_EQ(ModuleTable[ModuleBezier].source[0], SourceSet);
}

TEST_F(RandomModuleTest, ModeOneLoadsSavedSetsWithoutTheRandomModule) {
  WriteSet("Alpha", {ModuleBezier});
  WriteSet("Beta", {ModuleCyclic, ModuleVortex});
  WriteSet("Nested", {ModuleStar, RandomModule});
  Activate({RandomModule});
  Controls(1, 1);
  std::set<std::string> names;
  for (int n = 0; n < 60; ++n) {
    SwitchNow();
    const std::string name = CurrentSetName;
    names.insert(name);
    if (name == "Alpha") {
      EXPECT_EQ(ActiveDrawing(), (std::set<int>{ModuleBezier}));
    } else {
      ASSERT_EQ(name, "Beta");
      EXPECT_EQ(ActiveDrawing(), (std::set<int>{ModuleCyclic, ModuleVortex}));
    }
    ASSERT_EQ(ModuleActive[RandomModule], 1);
  }
  EXPECT_EQ(names, (std::set<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(SetCountGuess, 3);
}

TEST_F(RandomModuleTest, ALoadedSetCannotChangeTheTextBoxesPriorityOrClearFirst) {
  WriteSet("Loud", {ModuleSphere},
           {{"ShowInfo", 0}, {"ShowName", 1}, {"Priority", 0x80}, {"ClearFirst", 0}, {"AutoRun", 1}, {"SlowCPU", 0}});
  ShowInfo = 1;
  ShowName = 0;
  Priority = 0x40;
  ClearFirst = 1;
  AutoRun = 0;
  Activate({RandomModule});
  Controls(1, 1);
  SwitchNow();
  EXPECT_STREQ(CurrentSetName, "Loud");
  EXPECT_EQ(ActiveDrawing(), (std::set<int>{ModuleSphere}));
  EXPECT_EQ(ShowInfo, 1);
  EXPECT_EQ(ShowName, 0);
  EXPECT_EQ(Priority, 0x40);
  EXPECT_EQ(ClearFirst, 1);
  // The other general settings come from the set.
  EXPECT_EQ(AutoRun, 1);
  EXPECT_EQ(Get(SettingsBlock(), SlowCPU), 0);
}

TEST_F(RandomModuleTest, ModeTwoTakesASetThatUsesSoundWhileTheAnalyserRuns) {
  WriteSet("Quiet", {ModuleBezier});
  WriteSet("Sound", {ModuleStar}, {{"SyncDraw", 1}});
  WriteNumberAt(ModulePath("Sound", "Star"), "Check1", 4, SourceVolume);
  Set(SettingsBlock(), analyserRunning, 1);
  Activate({RandomModule});
  Controls(2, 1);
  for (int n = 0; n < 20; ++n) {
    SwitchNow();
    ASSERT_STREQ(CurrentSetName, "Sound");
    ASSERT_EQ(ActiveDrawing(), (std::set<int>{ModuleStar}));
  }
  // Without the analyser any set will do.
  Set(SettingsBlock(), analyserRunning, 0);
  std::set<std::string> names;
  for (int n = 0; n < 40; ++n) {
    SwitchNow();
    names.insert(CurrentSetName);
  }
  EXPECT_EQ(names, (std::set<std::string>{"Quiet", "Sound"}));
}

TEST_F(RandomModuleTest, ModeTwoKeepsTheLastLoadedSetAfterSixtyTries) {
  WriteSet("Quiet", {ModulePlasma});
  Set(SettingsBlock(), analyserRunning, 1);
  SetCountGuess = 1;  // one draw a try
  Activate({RandomModule});
  Controls(2, 1);
  crt::srand(99);
  std::vector<int> draws(61);
  for (int& d : draws) d = crt::rand();
  crt::srand(99);
  SwitchNow();
  EXPECT_STREQ(CurrentSetName, "Quiet");
  EXPECT_EQ(ActiveDrawing(), (std::set<int>{ModulePlasma}));
  EXPECT_EQ(crt::rand(), draws[60]);  // exactly sixty tries were made
}

TEST_F(RandomModuleTest, NoLoadableSetLeavesOnlyTheRandomModuleToTryAgain) {
  WriteSet("Nested", {ModuleStar, RandomModule});
  WriteNumberAt(SetPath("Empty"), "ShowName", 4, 1);  // no modules: does not load
  Activate({ModuleBezier, RandomModule});
  Controls(1, 1, 5);
  SwitchNow();
  EXPECT_TRUE(ActiveDrawing().empty());
  EXPECT_EQ(ModuleActive[RandomModule], 1);
  // The next try is after "Duration" again.
  WriteSet("Alpha", {ModuleEffect});
  SetCountGuess = 1000;
  Now += 5000;
  RandomStep(random());
  EXPECT_TRUE(ActiveDrawing().empty());
  Now += 1;
  RandomStep(random());
  EXPECT_EQ(ActiveDrawing(), (std::set<int>{ModuleEffect}));
}

TEST_F(RandomModuleTest, PickSavedSetNameLearnsHowManySetsThereAre) {
  char name[128];
  EXPECT_TRUE(PickSavedSetName(name) == false && name[0] == '\0');  // no sets yet
  EXPECT_EQ(SetCountGuess, 0);
  EXPECT_FALSE(PickSavedSetName(name));

  SetCountGuess = 1000;
  for (const char* set : {"One", "Two", "Three"}) WriteSet(set, {ModuleBezier});
  std::set<std::string> seen;
  for (int n = 0; n < 100; ++n) {
    ASSERT_TRUE(PickSavedSetName(name));
    seen.insert(name);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"One", "Two", "Three"}));
  EXPECT_EQ(SetCountGuess, 3);
}

// A stored name this saver never writes (200 characters, sorting first) hides none of the sets
// after it from the pick.
TEST_F(RandomModuleTest, ASetNameTooLongForTheSaverHidesNoOtherSet) {
  SetCountGuess = 1000;
  WriteSet(std::string(200, 'A').c_str(), {ModuleBezier});
  for (const char* set : {"Bee", "Sea"}) WriteSet(set, {ModuleBezier});
  char name[128];
  std::set<std::string> seen;
  for (int n = 0; n < 100; ++n)
    if (PickSavedSetName(name)) seen.insert(name);
  EXPECT_EQ(seen, (std::set<std::string>{"Bee", "Sea"}));
}

TEST_F(RandomModuleTest, ClearScreenBlacksTheWindowAtEachSwitch) {
  auto display = layer::gfx::CreateDisplay(32, 16, layer::gfx::DisplayKind::Palette8);
  HDC dc = layer::gfx::CreateDisplayDC(display);
  for (ModuleRecord& r : ModuleTable) {
    r.dc = dc;
    r.width = 32;
    r.height = 16;
  }
  const RECT all{0, 0, 32, 16};
  for (int clear : {0, 1}) {
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RandomDestroy(random());
    Activate({ModuleBezier, RandomModule});
    Controls(0, 1, 16, 0, clear);
    SwitchNow();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(GetPixel(dc, x, y) & 0xFFFFFF, clear ? 0u : 0xFFFFFFu) << x << "," << y << " clear " << clear;
  }
  for (ModuleRecord& r : ModuleTable) r.dc = nullptr;
  layer::gfx::ReleaseDisplayDC(dc);
}

}  // namespace
