// The registry store: the preset sets, loads with missing and odd values, saving and deleting.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "oruma_fixture.h"

namespace {

using SettingsStoreTest = OrumaTest;

// The number of values under a key, -1 when it is missing.
int ValueCount(const std::string& path) {
  HKEY key;
  // A missing key gives -1 and a key without values gives 0. The kill test below relies on this to
  // tell an absent set from an incomplete one.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
  DWORD values = 0;
  // Of everything the call can report, only the value count is asked for. Subkeys are not part of
  // it, so the count of a set's own key leaves out its Palette and module keys.
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(key);
  return static_cast<int>(values);
}

// The palette values in which the preset sets differ from one another. What they have in common is
// written out in ExpectGeneratedPalette. The set's name is "[D] " followed by the module.
struct PresetRow {
  const char* module;
  int seconds, shifted, effect;
};
// Effect and Random have no row, and the test below checks that no preset set exists for them.
// Polygon and Star are the two with shifted 0, and Star alone has effect 0.
constexpr PresetRow Presets[] = {
    {"Bezier", 15, 1, 5}, {"Cyclic", 15, 1, 5}, {"Pattern", 20, 1, 5}, {"Plasma", 15, 1, 5}, {"Polygon", 12, 0, 5},
    {"Sphere", 15, 1, 5}, {"Stain", 5, 1, 5},   {"Star", 20, 0, 0},    {"Vortex", 15, 1, 5},
};

// Every palette value of a generated set, with its width.
void ExpectGeneratedPalette(const std::string& path, int seconds, int shifted, int effect) {
  // The width in bytes is checked along with the number, because a value stored in the wrong width
  // is ignored on loading and its default used instead (see
  // MissingAndMisfitValuesKeepTheirDefaults).
  struct V {
    const char* name;
    std::size_t width;
    long value;
  } values[] = {{"Seconds", 2, seconds}, {"Event", 2, 2000},   {"Shifted", 4, shifted},  {"Direction", 4, 1},
                {"CycleRate", 4, 50},    {"Together", 4, 1},   {"AllEffect", 2, effect}, {"Density", 2, 6},
                {"RampRange", 2, 18},    {"RampDecay", 2, 80}, {"FadeFactor", 2, 8}};
  for (const V& v : values) {
    std::size_t width;
    EXPECT_EQ(OrumaTest::Number(path, v.name, &width), v.value) << path << " " << v.name;
    EXPECT_EQ(width, v.width) << v.name;
  }
  const char* channel[3] = {"Red", "Green", "Blue"};
  // Indexed like channel. Green runs downwards, from 100 to 40, so a low end above the high end is
  // a legal pair and is stored as it stands.
  const long scaleLo[3] = {40, 100, 20}, scaleHi[3] = {100, 40, 70};
  for (int c = 0; c < 3; ++c) {
    const std::string p = channel[c];
    // A channel's value names are the channel name plus these, such as "Red" + "ScaleLo" =
    // "RedScaleLo". Effect repeats the set's AllEffect.
    V cv[] = {{"Effect", 2, effect}, {"Scale", 4, 100},    {"Density", 2, 6},          {"RampRange", 2, 18},
              {"RampDecay", 2, 80},  {"FadeFactor", 2, 8}, {"ScaleLo", 4, scaleLo[c]}, {"ScaleHi", 4, scaleHi[c]},
              {"Sense", 4, 7},       {"Source", 4, 1}};
    for (const V& v : cv) {
      std::size_t width;
      EXPECT_EQ(OrumaTest::Number(path, (p + v.name).c_str(), &width), v.value) << path << " " << p + v.name;
      EXPECT_EQ(width, v.width) << p + v.name;
    }
  }
  // Numbers are stored as raw bytes of the given width, not as REG_DWORD. Seconds, two bytes wide,
  // stands in for the rest here.
  DWORD type = 0;
  OrumaTest::Value(path, "Seconds", &type);
  EXPECT_EQ(type, REG_BINARY);
}

TEST_F(SettingsStoreTest, PresetSetsHoldOneModuleWithItsDefaultsAndTheirPalette) {
  ApplyDefaults();
  WritePresetSets();
  for (const PresetRow& row : Presets) {
    const std::string set = std::string("[D] ") + row.module;
    ASSERT_TRUE(KeyExists(ModulePath(set, row.module))) << set;
    for (const char* other : ModuleNames) {
      // Both sides are character pointers. Without the std::string the comparison would be between
      // addresses, not names.
      if (std::string(other) != row.module) {
        EXPECT_FALSE(KeyExists(ModulePath(set, other))) << set << " " << other;
      }
    }
    ExpectGeneratedPalette(PalettePath(set), row.seconds, row.shifted, row.effect);
    EXPECT_EQ(Number(SetPath(set), "Priority"), 0x40);
    EXPECT_EQ(Number(SetPath(set), "ClearFirst"), 1);
    EXPECT_EQ(Number(SetPath(set), "ShowInfo"), 1);
    EXPECT_EQ(Number(SetPath(set), "ShowName"), 0);
    EXPECT_EQ(Number(SetPath(set), "AutoRun"), 0);
  }
  EXPECT_FALSE(KeyExists(SetPath("[D] Effect")));
  EXPECT_FALSE(KeyExists(SetPath("[D] Random")));
  // The module values are the record's defaults.
  const std::string bezier = ModulePath("[D] Bezier", "Bezier");
  EXPECT_EQ(Number(bezier, "Control1"), 10);
  EXPECT_EQ(Number(bezier, "RangeLo4"), 1);
  EXPECT_EQ(Number(bezier, "RangeHi4"), 320);
  EXPECT_EQ(Number(bezier, "Check4"), 0);
  EXPECT_EQ(Number(bezier, "Sense4"), 10);
  EXPECT_EQ(Number(bezier, "Control9"), 1);
  EXPECT_EQ(Number(bezier, "Control7"), 0);  // controls without a row are stored too
}

// Only -1 and 1 are directions. A stored 0, 5 or -2 is replaced by 1 on loading instead of being
// clamped to the nearer end or rejected with the set.
TEST_F(SettingsStoreTest, DirectionOtherThanMinusOneOrOneLoadsAsOne) {
  ApplyDefaults();
  const struct { int stored, loaded; } cases[] = {{0, 1}, {5, 1}, {-1, -1}, {1, 1}, {-2, 1}};
  for (const auto& c : cases) {
    // LoadSavedSet reports failure for a set without a module key, so the set needs one module
    // value before its palette can be tested with ASSERT_TRUE.
    WriteNumberAt(ModulePath("Dir", "Star"), "Control0", 4, 5);
    WriteNumberAt(PalettePath("Dir"), "Direction", 4, c.stored);
    ASSERT_TRUE(LoadSavedSet("Dir"));
    EXPECT_EQ(Palette->direction, c.loaded) << c.stored;
  }
}

// Each value is judged by itself: one that is missing or has the wrong width falls back, while its
// neighbours in the same key still load.
TEST_F(SettingsStoreTest, MissingAndMisfitValuesKeepTheirDefaults) {
  ApplyDefaults();
  WriteNumberAt(ModulePath("Odd", "Cyclic"), "RangeLo1", 2, 7);  // two bytes where four belong
  WriteNumberAt(ModulePath("Odd", "Cyclic"), "Control2", 4, 55);
  WriteNumberAt(PalettePath("Odd"), "Seconds", 4, 40);  // four bytes where two belong
  WriteNumberAt(PalettePath("Odd"), "Event", 2, 77);
  // AllEffect applies to the channels that have no effect value of their own. None is stored here,
  // so all three become 3.
  WriteNumberAt(PalettePath("Odd"), "AllEffect", 2, 3);
  WriteNumberAt(PalettePath("Odd"), "Density", 2, 9);
  // A channel's own value wins over the common one. With Density 9 and GreenDensity 4 the three
  // channels load as 9, 4, 9.
  WriteNumberAt(PalettePath("Odd"), "GreenDensity", 2, 4);
  WriteNumberAt(SetPath("Odd"), "Priority", 4, 0x80);
  // A leftover from before the load. It must give way to AllEffect, which shows that channel
  // effects do not survive from the previous set.
  Palette->effect[1] = 2;
  // General values the set lacks load their defaults, whatever the last set had.
  ShowInfo = ShowName = AutoRun = 1;
  // These flags, like the three above, start at the opposite of the defaults expected below, so a
  // load that left them alone would fail the test.
  Set(SettingsBlock(), SlowCPU, 0);
  Set(SettingsBlock(), SyncLight, 1);
  Set(SettingsBlock(), SyncDraw, 1);
  Set(SettingsBlock(), AutoGain, 0);
  ASSERT_TRUE(LoadSavedSet("Odd"));
  const ModuleRecord& r = ModuleTable[ModuleCyclic];
  EXPECT_EQ(r.rangeLo[1], 1);
  EXPECT_EQ(r.value[2], 55);
  EXPECT_EQ(r.value[0], 25);  // Control0 missing: 0, then out of 1..99: 99/4 + 1
  EXPECT_EQ(Palette->seconds, 15);
  EXPECT_EQ(Palette->eventTicks, 77);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Palette->effect[c], 3) << c;
  EXPECT_EQ(Palette->density[0], 9);
  EXPECT_EQ(Palette->density[1], 4);
  EXPECT_EQ(Palette->density[2], 9);
  EXPECT_EQ(Priority, 0x80);
  EXPECT_EQ(ClearFirst, 1);  // missing: the previous value
  EXPECT_EQ(Get(SettingsBlock(), SlowCPU), 1);
  EXPECT_EQ(Get(SettingsBlock(), AutoGain), 1);
  EXPECT_EQ(Get(SettingsBlock(), SyncLight), 0);
  EXPECT_EQ(Get(SettingsBlock(), SyncDraw), 0);
  EXPECT_EQ(ShowInfo, 0);
  EXPECT_EQ(ShowName, 0);
  EXPECT_EQ(AutoRun, 0);
}

// A false result does not mean that nothing changed: the palette, the general values and the
// cleared module flags have already taken effect. A caller that wants the former state back must
// restore it itself.
TEST_F(SettingsStoreTest, ASetWithoutModulesIsNotFound) {
  ApplyDefaults();
  WriteNumberAt(SetPath("Bare"), "Priority", 4, 0x20);
  WriteNumberAt(PalettePath("Bare"), "Seconds", 2, 3);
  EXPECT_FALSE(LoadSavedSet("Bare"));
  EXPECT_EQ(Palette->seconds, 3);  // the rest still loads
  EXPECT_EQ(Priority, 0x20);
  for (int m = 0; m < ModuleCount; ++m) EXPECT_EQ(ModuleActive[m], 0);
}

// Saving replaces the set instead of merging into it. If Star's old key stayed behind, the next
// load would find a module that the user had switched off.
TEST_F(SettingsStoreTest, SavingUnderAnExistingNameRemovesModulesNoLongerActive) {
  ApplyDefaults();
  ModuleActive[ModuleBezier] = ModuleActive[ModuleStar] = 1;
  ASSERT_TRUE(SaveCurrentSet("Evening"));
  ASSERT_TRUE(KeyExists(ModulePath("Evening", "Star")));
  ModuleActive[ModuleStar] = 0;
  ModuleTable[ModuleBezier].value[0] = 9;
  ASSERT_TRUE(SaveCurrentSet("Evening"));
  EXPECT_FALSE(KeyExists(ModulePath("Evening", "Star")));
  EXPECT_EQ(Number(ModulePath("Evening", "Bezier"), "Control0"), 9);
  char active[128];
  // Saving also makes the set the active one, by storing its name under "Active".
  ReadSaverValue("Active", active, sizeof active);
  EXPECT_STREQ(active, "Evening");
  // The refused names are the empty one and one of 128 characters, which would not fit a 128-byte
  // buffer with its terminating zero.
  EXPECT_FALSE(SaveCurrentSet(""));
  EXPECT_FALSE(SaveCurrentSet(std::string(128, 'x').c_str()));
}

TEST_F(SettingsStoreTest, SaveThenLoadGivesTheSameState) {
  ApplyDefaults();
  ModuleActive[ModuleVortex] = 1;
  ModuleTable[ModuleVortex].value[1] = 123;
  // Low 150 and high 5 are reversed on purpose. Both must come back as they are, neither swapped
  // nor clamped.
  ModuleTable[ModuleVortex].rangeLo[2] = 150;
  ModuleTable[ModuleVortex].rangeHi[2] = 5;
  // Oscillate needs no analyser, so it survives any load. A sound source could come back changed,
  // since loading replaces those that cannot be served.
  ModuleTable[ModuleVortex].source[5] = SourceOscillate;
  ModuleTable[ModuleVortex].sense[5] = 3;
  Palette->seconds = 33;
  Palette->direction = -1;
  Palette->effect[2] = 4;
  Palette->scaleLo[1] = 12;
  ShowName = 1;
  Set(SettingsBlock(), SyncLight, 1);
  ASSERT_TRUE(SaveCurrentSet("Round"));
  // The state in memory is reset between saving and loading, so the values checked below can come
  // only from the registry.
  ClearModuleTable();
  ApplyDefaults();
  SetPaletteDefaults(Palette);
  ShowName = 0;
  Set(SettingsBlock(), SyncLight, 0);
  ASSERT_TRUE(LoadSavedSet("Round"));
  const ModuleRecord& r = ModuleTable[ModuleVortex];
  EXPECT_EQ(r.value[1], 123);
  EXPECT_EQ(r.rangeLo[2], 150);
  EXPECT_EQ(r.rangeHi[2], 5);
  EXPECT_EQ(r.source[5], SourceOscillate);
  EXPECT_EQ(r.sense[5], 3);
  EXPECT_EQ(Palette->seconds, 33);
  EXPECT_EQ(Palette->direction, -1);
  EXPECT_EQ(Palette->effect[2], 4);
  EXPECT_EQ(Palette->scaleLo[1], 12);
  EXPECT_EQ(ShowName, 1);
  EXPECT_EQ(Get(SettingsBlock(), SyncLight), 1);
}

// Deleting goes down through all subkeys, including ones the program does not know. A set that is
// not there counts as deleted, so 1 does not prove that something was removed.
TEST_F(SettingsStoreTest, DeleteSavedSetRemovesTheWholeSetAndNothingElse) {
  ApplyDefaults();
  ModuleActive[ModuleStain] = 1;
  SaveCurrentSet("Gone");
  SaveCurrentSet("Kept");
  WriteNumberAt(SetPath("Gone") + "\\Extra\\Deeper", "X", 4, 1);  // a key a settings file brought
  EXPECT_EQ(DeleteSavedSet("Gone"), 1);
  EXPECT_FALSE(KeyExists(SetPath("Gone")));
  EXPECT_TRUE(KeyExists(ModulePath("Kept", "Stain")));
  EXPECT_EQ(DeleteSavedSet("Never there"), 1);
  EXPECT_EQ(DeleteSavedSet(""), 1);  // not the saved-sets key itself
  EXPECT_TRUE(KeyExists(ModulePath("Kept", "Stain")));
}

// One rule for a set's name wherever it enters: one key name, 1..127 characters, no backslash.
// A name that breaks it saves, deletes and imports nothing, and no other set is touched.
TEST_F(SettingsStoreTest, SetNamesAreOneKeyNameOfAtMost127Characters) {
  ApplyDefaults();
  LoadModules();
  ModuleActive[ModuleStar] = 1;
  ASSERT_TRUE(SaveCurrentSet("Keep"));
  SettingsFileWriter file;
  // The file holds a single value, so an import that went into "Keep" in place of its Star key
  // would show up as a count other than 50.
  file.Dword("Modules\\Star", "Control0", 7);
  file.Save(dir() / "Star.ORU");
  const std::string file127(127, 'x'), file128(128, 'x');
  const struct {
    std::string name;
    // The result expected from ValidSetName, from saving and from importing alike. The names of
    // 127 and 128 characters sit on either side of the limit.
    bool valid;
  } cases[] = {{"", false},       {file127, true},     {file128, false}, {"Keep\\Modules\\Star", false},
               {"Keep\\", false}, {"Plain name", true}};
  for (const auto& c : cases) {
    // The name is cut to 20 characters to keep messages readable. The length in brackets then
    // tells the two long names apart.
    const std::string what = "\"" + c.name.substr(0, 20) + "\" (" + std::to_string(c.name.size()) + ")";
    EXPECT_EQ(ValidSetName(c.name.c_str()), c.valid) << what;
    EXPECT_EQ(SaveCurrentSet(c.name.c_str()) != 0, c.valid) << what;
    EXPECT_EQ(ImportSettingsFile(c.name.c_str(), (dir() / "Star.ORU").string().c_str()) != 0, c.valid) << what;
    // The result is not compared, because deleting returns 1 even for an empty name. What counts
    // is the check that follows: a name such as "Keep\Modules\Star", taken as a path, would remove
    // that module key.
    DeleteSavedSet(c.name.c_str());
    EXPECT_EQ(ValueCount(ModulePath("Keep", "Star")), 50) << what << " touched another set";
  }
}

// The answer comes from the stored set and not from the flags in memory: Random is already
// switched off again when "WithRandom" is asked about.
TEST_F(SettingsStoreTest, SetContainsRandomLooksForTheRandomModuleKey) {
  ApplyDefaults();
  ModuleActive[ModuleRandom] = 1;
  SaveCurrentSet("WithRandom");
  ModuleActive[ModuleRandom] = 0;
  ModuleActive[ModuleStar] = 1;
  SaveCurrentSet("Stars");
  EXPECT_TRUE(SetContainsRandom("WithRandom"));
  EXPECT_FALSE(SetContainsRandom("Stars"));
  EXPECT_FALSE(SetContainsRandom("Nowhere"));
}

// A sound source is kept while configuring, or when the analyser runs and the sync flags are set.
// For example, running without sync gives Oscillate, but running without sync while configuring
// keeps Volume.
TEST_F(SettingsStoreTest, SoundSourcesThatCannotBeServedRunAsOscillate) {
  struct Case {
    bool running, sync, configuring;
    int expectedSource, expectedUses;
  } cases[] = {
      {false, false, false, SourceOscillate, 0}, {false, true, false, SourceOscillate, 0},
      {false, false, true, SourceVolume, 1},     {true, false, false, SourceOscillate, 0},
      {true, true, false, SourceVolume, 1},      {true, false, true, SourceVolume, 1},
  };
  for (const Case& c : cases) {
    // CheckSoundSources rewrites the sources in place, so each case has to set them up again.
    // Otherwise an Oscillate from one case would carry over to the next.
    ApplyDefaults();
    SharedSoundBlock* b = SettingsBlock();
    ModuleActive[ModuleStar] = 1;
    ModuleTable[ModuleStar].source[2] = SourceVolume;
    // SourceSet is no sound link, so it stays in every case, whether or not sound can be served.
    ModuleTable[ModuleStar].source[3] = SourceSet;
    ModuleActive[ModuleBezier] = 0;
    ModuleTable[ModuleBezier].source[1] = SourceLeft;  // inactive: untouched
    Palette->source[1] = SourceVolume;
    Set(b, analyserRunning, c.running);
    Set(b, SyncDraw, c.sync);
    Set(b, SyncLight, c.sync);
    Configuring = c.configuring;
    CheckSoundSources();
    EXPECT_EQ(ModuleTable[ModuleStar].source[2], c.expectedSource);
    EXPECT_EQ(ModuleTable[ModuleStar].source[3], SourceSet);
    EXPECT_EQ(ModuleTable[ModuleBezier].source[1], SourceLeft);
    EXPECT_EQ(Palette->source[1], c.expectedSource);
    // The two use flags are results of the check. They are 1 only where a sound source was kept,
    // so a link that was turned into Oscillate no longer counts as use.
    EXPECT_EQ(Get(b, ModulesUseSound), c.expectedUses);
    EXPECT_EQ(Get(b, PaletteUsesSound), c.expectedUses);
  }
}

// A set loaded while no analyser runs plays its sound links as Oscillate; the stored set keeps
// them, so the next load after the analyser has started serves them.
TEST_F(SettingsStoreTest, AnAnalyserStartedLaterServesTheLinksFromTheNextLoad) {
  ApplyDefaults();
  SharedSoundBlock* b = SettingsBlock();
  Set(b, SyncLight, 1);
  ModuleActive[ModuleStar] = 1;
  Palette->source[0] = SourceFirstBand + 3;
  // Saving has to come before the first load. That load replaces the link in memory, and a save
  // after it would store Oscillate for good.
  ASSERT_EQ(SaveCurrentSet("Band red"), 1);
  Set(b, analyserRunning, 0);
  ASSERT_EQ(LoadSavedSet("Band red"), 1);
  EXPECT_EQ(Palette->source[0], SourceOscillate);
  EXPECT_EQ(Get(b, PaletteUsesSound), 0);
  Set(b, analyserRunning, 1);
  ASSERT_EQ(LoadSavedSet("Band red"), 1);
  EXPECT_EQ(Palette->source[0], SourceFirstBand + 3);
  EXPECT_EQ(Get(b, PaletteUsesSound), 1);
}

// A missing value and a stored zero look the same to the caller. Unlike the numbers in a set, this
// value is a true REG_DWORD.
TEST_F(SettingsStoreTest, RegistryDwordsReadZeroWhenMissing) {
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, "Software\\Aurvox", "Current Version"), 0u);
  ASSERT_TRUE(WriteRegistryDword(HKEY_CURRENT_USER, "Software\\Oruma", "Current Version", REG_DWORD, 0x00030000));
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, "Software\\Oruma", "Current Version"), 0x00030000u);
  DWORD type = 0;
  Value("Software\\Oruma", "Current Version", &type);
  EXPECT_EQ(type, REG_DWORD);
}

TEST_F(SettingsStoreTest, ReadSaverValueFailsCleanlyOnLongOrMissingValues) {
  char buffer[128];
  EXPECT_FALSE(ReadSaverValue("Active", buffer, sizeof buffer));
  WriteNumberAt(SetPath("x"), "y", 4, 1);  // makes the saver key
  // Writing accepts 200 characters, but reading into 128 bytes fails and leaves an empty string. A
  // name cut short could otherwise pass for the name of another set.
  const std::string tooLong(200, 'a');
  ASSERT_TRUE(WriteSaverValue("Active", tooLong.c_str()));
  EXPECT_FALSE(ReadSaverValue("Active", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "");
}

}  // namespace

namespace {

// The writers of a saved set, each run again and again in a child that is killed at a random
// moment. `set` is the set it writes.
struct SetWriter {
  const char* what;
  const char* set;
  // The number n counts the calls within one child, so that successive writes differ. The saving
  // writers leave the two files unused.
  void (*write)(int n, const std::filesystem::path& fileA, const std::filesystem::path& fileB);
};

const SetWriter SetWriters[] = {
    {"Save", "Mine",
     [](int n, auto&, auto&) {
       // The value runs through 0 to 98 and starts again, so each save stores something other than
       // the one before it.
       ModuleTable[ModuleStar].value[0] = n % 99;
       SaveCurrentSet("Mine");
     }},
    {"OK", ScratchSetName,
     [](int n, auto&, auto&) {
       ModuleTable[ModuleStar].value[0] = n % 99;
       SaveCurrentSet(ScratchSetName);
     }},
    // The configuration's Import: the set by the file's name is replaced.
    {"Import", "Mine",
     [](int n, const auto& fileA, const auto& fileB) { ReplaceSetFromFile("Mine", (n % 2 ? fileA : fileB).c_str()); }},
    // The saver's command-line file, shown and undone as a run starts and ends.
    {"command-line file", TestingSetName,
     [](int n, const auto& fileA, const auto& fileB) {
       // This buffer carries what TakeFileAsTestingSet puts there over to EndTestingSet, which
       // runs only if the file was taken.
       char before[128];
       if (TakeFileAsTestingSet((n % 2 ? fileA : fileB).c_str(), before, sizeof before)) EndTestingSet(before);
     }},
};

// Each writer is killed at 100 moments, SIGKILL and SIGTERM in turn: every time its set is
// whole (general values, palette and its two modules complete) or, where the writer removes
// or has not yet made it, absent; and "Active" names a set that exists.
TEST_F(SettingsStoreTest, AKillAtAnyMomentOfAWriterLeavesTheOldSetOrTheNewOne) {
  ApplyDefaults();
  LoadModules();
  // Exactly two modules may be active. The checks after each kill look for the keys of Bezier and
  // Star, both in saved sets and in those read from the files.
  std::memset(ModuleActive, 0, sizeof ModuleActive);
  ModuleActive[ModuleBezier] = ModuleActive[ModuleStar] = 1;
  // Two files of the same set with different values, so that an import always changes it.
  const auto fileA = dir() / "a.ORU", fileB = dir() / "b.ORU";
  ASSERT_TRUE(SaveCurrentSet("Source"));
  ASSERT_TRUE(WriteSettingsFile(SetPath("Source").c_str(), fileA.c_str()));
  ModuleTable[ModuleStar].value[0] = 7;
  ASSERT_TRUE(SaveCurrentSet("Source"));
  ASSERT_TRUE(WriteSettingsFile(SetPath("Source").c_str(), fileB.c_str()));
  // From here on the set lives only in the two files, which differ in Star's first value.
  ASSERT_TRUE(DeleteSavedSet("Source"));

  // The fixed seed repeats the same delays in each run. How far the child gets within a delay
  // still depends on the machine.
  std::mt19937 random(31);
  for (const SetWriter& writer : SetWriters) {
    // Every writer starts with "Active" naming a preset set. Whatever name is found after a kill
    // must belong to an existing set, this one included.
    ASSERT_TRUE(WriteSaverValue("Active", "[D] Star"));
    // The registry is not put back between rounds. Each child starts from what the last kill left,
    // so the writers must also cope with leftovers of an interrupted write.
    for (int round = 0; round < 100; ++round) {
      SCOPED_TRACE(std::string(writer.what) + ", round " + std::to_string(round));
      layer::ResetRegistryForTesting();  // no connection may cross the fork
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // A catcher installed by an earlier test would keep SIGTERM from ending the child.
        std::signal(SIGTERM, SIG_DFL);
        // The loop has no end, so the child leaves it only by the signal and never returns into
        // the test framework, where it would run the remaining tests a second time.
        for (int n = 0;; ++n) writer.write(n, fileA, fileB);
      }
      // The delay is 0 to 40 milliseconds. At the short end the child may die before its first
      // write, which the checks allow for.
      std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
      kill(child, round % 2 == 0 ? SIGKILL : SIGTERM);
      int status = 0;
      // The child must be gone before the registry is looked at, or it could still be writing
      // during the checks.
      ASSERT_EQ(waitpid(child, &status, 0), child);
      layer::ResetRegistryForTesting();

      char active[128] = "";
      ASSERT_TRUE(ReadSaverValue("Active", active, sizeof active));
      // If "Active" names the writer's own set, the branch for a missing set below does this
      // check.
      if (std::string(active) != writer.set) {
        EXPECT_TRUE(KeyExists(SetPath(active))) << "\"Active\" names " << active;
      }
      const std::string set = SetPath(writer.set);
      if (ValueCount(set) == -1) {
        EXPECT_STRNE(active, writer.set) << "\"Active\" names a set that is gone";
        continue;
      }
      // The palette's 41 values are 11 for the whole set and 10 for each of the three channels: 11
      // + 3 * 10. These counts, like those of the modules, must be changed together with what a
      // save stores.
      EXPECT_EQ(ValueCount(set), 9);
      EXPECT_EQ(ValueCount(set + "\\Palette"), 41);
      EXPECT_EQ(ValueCount(ModulePath(writer.set, "Bezier")), 50);
      EXPECT_EQ(ValueCount(ModulePath(writer.set, "Star")), 50);
      // The checks above do not end the test. Stopping here keeps later rounds from starting on a
      // broken set and reporting the same failure again.
      if (HasFailure()) return;
    }
  }
}

}  // namespace
