// Every module, the Random module too, with its controls at their limits and with stored ranges
// that reach far beyond them (as a crafted settings file holds): each draws its frames, every
// value it takes stays within the control's limits, and the sanitizer builds find no signed
// overflow or bad access on the way.

#include <string>

#include "module_run.h"
#include "oruma_fixture.h"

namespace {

using ModuleLimitsTest = OrumaTest;

enum class Reach { Minimum, Maximum, FarAbove, FarBelow, EveryInteger };

const char* NameOf(Reach reach) {
  switch (reach) {
    case Reach::Minimum: return "at the minimum";
    case Reach::Maximum: return "at the maximum";
    case Reach::FarAbove: return "far above";
    case Reach::FarBelow: return "far below";
    case Reach::EveryInteger: return "over every integer";
  }
  return "";
}

// Controls 0..8 set as `reach` says; Strength 1, so that a frame is one step.
void Stretch(ModuleRecord& r, Reach reach) {
  for (int i = 0; i < StrengthControl; ++i) {
    switch (reach) {
      case Reach::Minimum: r.value[i] = r.rangeLo[i] = r.rangeHi[i] = r.minimum[i]; break;
      case Reach::Maximum: r.value[i] = r.rangeLo[i] = r.rangeHi[i] = r.maximum[i]; break;
      case Reach::FarAbove:
        r.rangeLo[i] = 30000;
        r.rangeHi[i] = 2147483647;
        break;
      case Reach::FarBelow:
        r.rangeLo[i] = -2147483647 - 1;
        r.rangeHi[i] = -30000;
        break;
      case Reach::EveryInteger:
        r.rangeLo[i] = 2147483647;
        r.rangeHi[i] = -2147483647 - 1;
        break;
    }
    if (reach != Reach::Minimum && reach != Reach::Maximum) {
      r.source[i] = i % 2 == 0 ? SourceRandom : SourceOscillate;
      r.sense[i] = 2147483647;
    }
  }
  r.value[StrengthControl] = 1;
}

TEST_F(ModuleLimitsTest, EveryModuleAtAndBeyondItsLimitsDrawsWithValuesWithinThem) {
  ApplyDefaults();
  for (int module = 0; module < ModuleCount; ++module) {
    for (Reach reach : {Reach::Minimum, Reach::Maximum, Reach::FarAbove, Reach::FarBelow, Reach::EveryInteger}) {
      const std::string what = std::string(ModuleNames[module]) + " " + NameOf(reach);
      ModuleRun run(module, 160, 120, 7, [reach](ModuleRecord& r) { Stretch(r, reach); });
      run.Frames(3);
      const ModuleRecord& r = run.Record();
      for (int i = 0; i < ControlCount; ++i) {
        EXPECT_GE(r.value[i], r.minimum[i]) << what << ", control " << i;
        EXPECT_LE(r.value[i], r.maximum[i]) << what << ", control " << i;
      }
    }
  }
}

}  // namespace
