// The module table: defaults and limits, the control operations, LoadModules' fall-backs.

#include <set>

#include "oruma_fixture.h"

namespace {

using ModuleTableTest = OrumaTest;

// The limits also become the starting range: -99 lands in both rangeLo and minimum, 99 in both
// rangeHi and maximum.
TEST_F(ModuleTableTest, SetControlDefaultFillsTheWholeControl) {
  SetControlDefault(ModuleStar, 3, 0, -99, 99);
  const ModuleRecord& r = ModuleTable[ModuleStar];
  EXPECT_EQ(r.value[3], 0);
  EXPECT_EQ(r.rangeLo[3], -99);
  EXPECT_EQ(r.minimum[3], -99);
  EXPECT_EQ(r.rangeHi[3], 99);
  EXPECT_EQ(r.maximum[3], 99);
  EXPECT_EQ(r.sense[3], 10);
  EXPECT_FLOAT_EQ(r.level[3], 0.5f);
  EXPECT_EQ(r.source[3], SourceSet);
  EXPECT_EQ(r.soundCapable[3], 0);
}

// A value outside its limits is not clamped to the nearer one but replaced by a quarter of the
// maximum added to the minimum, so 21 and 0 both turn into 6 for limits 1..20. Strength (control
// 9) is an exception: 50 and -11 both become -10.
TEST_F(ModuleTableTest, ValidateControlsBringsValuesBackIntoTheirLimits) {
  struct Case {
    int module, control, stored, expected;
  } cases[] = {
      {ModuleBezier, 0, 21, 6},     // "Beziers" 1..20: 20/4 + 1
      {ModuleBezier, 0, 0, 6},      // below the minimum likewise
      {ModuleBezier, 0, 20, 20},    // the maximum itself stays
      {ModuleCyclic, 5, 101, -75},  // -100..100: 100/4 - 100
      {ModuleStar, 3, -100, -75},   // -99..99: 99>>2 = 24, - 99
      {ModuleBezier, 9, 50, -10},   // Strength 50 becomes -10
      {ModuleBezier, 9, -11, -10}, {ModuleBezier, 9, 10, 10},
      {ModuleBezier, 7, 3, 0},  // a control without a row has limits 0..0
  };
  for (const Case& c : cases) {
    ApplyDefaults();
    ModuleRecord& r = ModuleTable[c.module];
    r.value[c.control] = c.stored;
    ValidateControls(&r);
    EXPECT_EQ(r.value[c.control], c.expected) << ModuleNames[c.module] << " control " << c.control << " = " << c.stored;
  }
}

// Each end is checked against one limit only: rangeLo against the minimum, rangeHi against the
// maximum. On control 4, -5 rises to 1 and 999 drops to 320; on control 5, 2000 and -3 both pass,
// so code that reads a range must cope with a low end above the high one.
TEST_F(ModuleTableTest, ValidateControlsClampsRangeEndsButNeverOrdersThem) {
  ApplyDefaults();
  ModuleRecord& r = ModuleTable[ModuleBezier];
  r.rangeLo[4] = -5;
  r.rangeHi[4] = 999;
  r.rangeLo[5] = 2000;  // above the maximum: left alone
  r.rangeHi[5] = -3;    // below the minimum: left alone
  ValidateControls(&r);
  EXPECT_EQ(r.rangeLo[4], 1);
  EXPECT_EQ(r.rangeHi[4], 320);
  EXPECT_EQ(r.rangeLo[5], 2000);
  EXPECT_EQ(r.rangeHi[5], -3);
}

// The range is stored upside down, from 30 to 10. It holds 30 - 10 + 1 = 21 whole numbers, and
// 2000 draws leave practically no chance of missing one.
TEST_F(ModuleTableTest, RandomizeControlsDrawsInsideEitherOrderOfTheRange) {
  ApplyDefaults();
  ModuleRecord& r = ModuleTable[ModuleCyclic];
  r.source[0] = SourceRandom;
  r.rangeLo[0] = 30;
  r.rangeHi[0] = 10;
  std::set<int> seen;
  for (int n = 0; n < 2000; ++n) {
    RandomizeControls(&r);
    ASSERT_GE(r.value[0], 10);
    ASSERT_LE(r.value[0], 30);
    seen.insert(r.value[0]);
  }
  EXPECT_EQ(seen.size(), 21u);  // both ends reached
}

TEST_F(ModuleTableTest, RandomizeControlsDrawsOnlyForControlsNotSet) {
  ApplyDefaults();
  ModuleRecord& r = ModuleTable[ModuleCyclic];
  r.source[2] = SourceOscillate;
  crt::srand(7);
  RandomizeControls(&r);
  EXPECT_EQ(r.value[0], 4);  // Set keeps its value
  // If the call above drew once, this is the second number after seed 7. The replay takes the
  // first as the expected draw, and the one after it must match this; a further draw inside
  // RandomizeControls would shift the sequence.
  const int next = crt::rand();
  crt::srand(7);
  const int draw = crt::rand();
  EXPECT_EQ(r.value[2], draw % 100 + 1);  // one draw, for the one control not Set
  EXPECT_EQ(crt::rand(), next);
}

TEST_F(ModuleTableTest, UpdateLinkedControlsFollowsOnlyOscillateAndSound) {
  ApplyDefaults();
  ModuleRecord& r = ModuleTable[ModuleStar];
  r.source[0] = SourceSet;
  r.source[1] = SourceRandom;
  r.source[2] = SourceOscillate;
  r.value[0] = 17;
  r.value[1] = 33;
  // -1 lies outside the accepted 1..60, so the checks below fail if the oscillating control is
  // left untouched.
  r.value[2] = -1;
  UpdateLinkedControls(&r);
  EXPECT_EQ(r.value[0], 17);
  EXPECT_EQ(r.value[1], 33);
  EXPECT_GE(r.value[2], 1);
  EXPECT_LE(r.value[2], 60);
}

// A stored range may reach far beyond a control's limits (ValidateControls keeps such ends, and a
// settings file can hold any); what is drawn or evaluated from it stays within the limits, for
// Random and for the oscillator alike, on either side.
TEST_F(ModuleTableTest, ValuesFromARangeBeyondTheLimitsStayWithinThem) {
  // The "across" cases span 2147483647 - (-2147483648) = 4294967295, more than a signed 32-bit
  // difference can hold. The lowest value is written as -2147483647 - 1 because 2147483648 does
  // not fit an int.
  const struct {
    const char* name;
    int source;
    std::int32_t lo, hi;
  } cases[] = {
      {"random above", SourceRandom, 30000, 2147483647},
      {"random below", SourceRandom, -2147483647 - 1, -30000},
      {"random across", SourceRandom, -2147483647 - 1, 2147483647},
      {"oscillate above", SourceOscillate, 30000, 2147483647},
      {"oscillate below", SourceOscillate, -2147483647 - 1, -30000},
      {"oscillate inverted across", SourceOscillate, 2147483647, -2147483647 - 1},
  };
  for (const auto& c : cases) {
    ApplyDefaults();
    ModuleRecord& r = ModuleTable[ModuleCyclic];
    for (int i : {1, 3, 4, 5, 7}) {  // spasticity, diameter, symmetry, rotation, type
      r.source[i] = c.source;
      r.rangeLo[i] = c.lo;
      r.rangeHi[i] = c.hi;
    }
    for (int n = 0; n < 50; ++n) {
      // RandomizeControls draws for Oscillate as well as Random; UpdateLinkedControls then
      // rewrites the oscillating controls and leaves a Random draw as it is.
      RandomizeControls(&r);
      UpdateLinkedControls(&r);
      for (int i : {1, 3, 4, 5, 7}) {
        ASSERT_GE(r.value[i], r.minimum[i]) << c.name << " control " << i;
        ASSERT_LE(r.value[i], r.maximum[i]) << c.name << " control " << i;
        const float level = LiveLevel(&r, i);
        ASSERT_GE(level, static_cast<float>(r.minimum[i])) << c.name << " control " << i;
        ASSERT_LE(level, static_cast<float>(r.maximum[i])) << c.name << " control " << i;
      }
    }
  }
}

TEST_F(ModuleTableTest, LoadModulesInAFreshRootRunsTheSoundSetWithRandomAlone) {
  // With no settings stored, the load also writes the set it falls back to into Active, so the
  // name can be read back from the registry.
  LoadModules();
  char active[260];
  ASSERT_TRUE(ReadSaverValue("Active", active, sizeof active));
  EXPECT_STREQ(active, "[R] Saved Sound Settings");
  EXPECT_STREQ(CurrentSetName, "[R] Saved Sound Settings");
  for (int m = 0; m < ModuleCount; ++m) EXPECT_EQ(ModuleActive[m], m == ModuleRandom ? 1 : 0) << m;
  for (int m = 0; m < ModuleCount; ++m) {
    EXPECT_STREQ(ModuleTable[m].name, ModuleNames[m]);
    EXPECT_EQ(ModuleTable[m].table, &ModuleTable[0]);
    EXPECT_EQ(ModuleTable[m].palette, Palette);
    EXPECT_NE(ModuleTable[m].step, nullptr);
    EXPECT_NE(ModuleTable[m].destroy, nullptr);
  }
  EXPECT_EQ(Palette->seconds, 16);
  EXPECT_EQ(ShowInfo, 1);
}

TEST_F(ModuleTableTest, LoadModulesMarksTheSoundCapableControls) {
  LoadModules();
  const std::set<std::pair<int, int>> capable = {
      {ModuleBezier, 1}, {ModuleBezier, 4},  {ModuleCyclic, 1},  {ModuleCyclic, 3}, {ModuleCyclic, 4},
      {ModuleCyclic, 5}, {ModulePolygon, 1}, {ModulePolygon, 2}, {ModuleSphere, 0}, {ModuleSphere, 1},
      {ModuleStar, 1},   {ModuleStar, 2},    {ModuleStar, 3},    {ModuleStar, 4},   {ModuleStar, 5},
      {ModuleVortex, 1}, {ModuleVortex, 2},  {ModuleVortex, 5}};
  // Walking the whole table rather than the list also catches a control marked by mistake; modules
  // without an entry above must have no mark.
  for (int m = 0; m < ModuleCount; ++m)
    for (int i = 0; i < ControlCount; ++i)
      EXPECT_EQ(ModuleTable[m].soundCapable[i], capable.count({m, i}) ? 1 : 0) << ModuleNames[m] << " " << i;
}

TEST_F(ModuleTableTest, AnActiveSetWithoutModulesFallsBackToTheSoundSet) {
  LoadModules();  // makes the presets and the sound set
  // This set gets general and palette values but no Modules key, so the set exists and still gives
  // the load nothing to run.
  WriteNumberAt(SetPath("Empty"), "Priority", 4, 0x20);
  WriteNumberAt(PalettePath("Empty"), "Seconds", 2, 3);
  WriteSaverValue("Active", "Empty");
  LoadModules();
  char active[260];
  ReadSaverValue("Active", active, sizeof active);
  EXPECT_STREQ(active, "[R] Saved Sound Settings");
  EXPECT_EQ(ModuleActive[ModuleRandom], 1);
}

// A control stored under a set's Modules key is enough to make that module active. The stored 99
// then goes through validation and becomes 20/4 + 1 = 6. Controls the set lacks do not keep their
// defaults but count as 0, which is validated in the same way.
TEST_F(ModuleTableTest, AnActiveSetLoadsItsModulesAndValidatesThem) {
  LoadModules();
  WriteNumberAt(ModulePath("Mine", "Bezier"), "Control0", 4, 99);  // above 20
  WriteNumberAt(ModulePath("Mine", "Bezier"), "Control9", 4, 50);  // Strength 50
  WriteNumberAt(ModulePath("Mine", "Star"), "Control1", 4, 7);
  WriteSaverValue("Active", "Mine");
  LoadModules();
  EXPECT_EQ(ModuleActive[ModuleBezier], 1);
  EXPECT_EQ(ModuleActive[ModuleStar], 1);
  EXPECT_EQ(ModuleActive[ModuleRandom], 0);
  EXPECT_EQ(ModuleTable[ModuleBezier].value[0], 6);
  EXPECT_EQ(ModuleTable[ModuleBezier].value[9], -10);
  EXPECT_EQ(ModuleTable[ModuleBezier].value[1], 9);  // a missing Control reads as 0: 32/4 + 1
  EXPECT_EQ(ModuleTable[ModuleStar].value[1], 7);
  EXPECT_EQ(ModuleTable[ModuleStar].value[9], 0);  // a missing Strength: 0 is within its limits
  EXPECT_STREQ(CurrentSetName, "Mine");
}

}  // namespace
