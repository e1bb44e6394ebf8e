// Building a biot's body from its genes: segment geometry, colours, thrusters, mass and the
// energy scale, at a growth stage; new biots from random genes or from a parent.

#include <algorithm>
#include <bit>
#include <cmath>

#include "environment.h"
#include "isaac.h"

// Indexed by stage: gene lengths are divided by it, so a higher stage means a smaller body. A gene
// length of 10 gives 10 at stage 5 and about 1.8 at stage 20.
const double GrowthDivisor[kMaxStage + 1] = {0.7,  0.7,  0.76, 0.84, 0.92, 1.0,  1.1, 1.22, 1.34, 1.48, 1.7,
                                             1.94, 2.21, 2.47, 2.77, 3.11, 3.48, 3.9, 4.36, 4.89, 5.47};

namespace {

// Mirror symmetry by arm.
const int kMirrorArmAngle[kArms] = {0, 0, 180, 180, 90, 90, 270, 270};
// Arms come in pairs that share an angle and differ in one sign: dx for arms 0 to 3, dy for arms 4
// to 7.
const int kMirrorDx[kArms] = {1, -1, 1, -1, 1, 1, 1, 1};
const int kMirrorDy[kArms] = {1, 1, 1, 1, 1, -1, 1, -1};

// Rounds towards zero, so 2.7 becomes 2 and -2.7 becomes -2.
inline int Trunc(double v) { return static_cast<int>(v); }

}  // namespace

// The contact slots have no initial values in the class, so the reset is what marks them empty.
Biot::Biot(Environment* env) : environment(env) { ResetStepState(*this); }

Biot::~Biot() { DeleteBitmaps(*this); }

// Leaves genome, position and energy alone, so InheritFrom can call it first and then fill those
// in.
void ResetStepState(Biot& b) {
  b.Segments = 8;
  b.LastPen = 11;
  b.RedrawMode = -2;
  b.Dying = 0;
  b.Mated = 0;
  b.Stage = 1;
  b.Age = 0;
  b.LastThrustAge = 0;
  b.ThrustIndex = 0;
  b.ThrustPhase = 1;
  b.Regenerating = 0;
  for (auto& c : b.contacts) c = {-1, 0, 0};
}

// The extents start at 0 in BuildBody, so the box contains the position itself. BoxMoved comes
// last because it needs the finished box.
void SetBox(Biot& b) {
  b.BoxLeft = b.PosX + b.MinX;
  b.BoxRight = b.PosX + b.MaxX;
  b.BoxTop = b.PosY + b.MinY;
  b.BoxBottom = b.PosY + b.MaxY;
  BoxMoved(b);
}

Vector SegmentVector(int dx, int dy, int rotation, int stage, double* length) {
  // A gene without extent has no direction; it yields a zero segment that still counts as part of
  // the body.
  if (dx == 0 && dy == 0) {
    *length = 0;
    return {0, 0};
  }
  const double d = GrowthDivisor[std::clamp(stage, 1, kMaxStage)];
  const double a = dx / d;
  const double b = dy / d;
  *length = std::sqrt(a * a + b * b);
  const double phi = a == 0 ? (b > 0 ? Pi / 2 : -Pi / 2) : std::atan2(a, b);
  const double psi = phi + (rotation / 180.0) * Pi;
  return {*length * std::cos(psi), *length * std::sin(psi)};
}

// Rebuilds geometry, colours, extents, thrusters and sums from the genome, Theta and Slot, so Slot
// must be filled beforehand. CurLen is not touched. Returns the total length, at least 1, so that
// energies derived from it are not zero.
int BuildBody(Biot& b, int stage) {
  Environment* env = b.environment;
  const BodyGenes& body = b.genome.body;
  std::fill(std::begin(b.LengthByColour), std::end(b.LengthByColour), 0);
  b.MinX = b.MaxX = b.MinY = b.MaxY = 0;
  b.ThrustCount = 0;
  b.ThrustTotal = 0;
  double loss = 0, gain = 0, total = 0;
  // The last ring that exists. A missing ring is skipped, and the next one grows from the ends of
  // this ring, or from the centre when there is none yet.
  int lastRing = -1;
  const int arms = (body.b[6] & 7) + 1;
  // Needs bit 0 of both genes. An odd b6 also makes the arm count even, so mirrored pairs are
  // complete: b6 = 3 and b7 = 1 give four mirrored arms.
  const bool mirror = ((body.b[6] & body.b[7]) & 1) != 0;
  const int rings = std::clamp(env->GeneCount, 0, kRings);
  for (int i = 0; i < rings; ++i) {
    const SegmentGene& g = b.genome.seg[i];
    const bool exists = (g.flags & 1) != 0;
    for (int j = 0; j < kArms; ++j) {
      const int h = 8 * i + j;
      if (!exists || j >= arms) {
        b.FullLen[h] = 0;
        b.SegColour[h] = 0;
        b.SegStart[h] = {0, 0};
        b.SegEnd[h] = {0, 0};
        continue;
      }
      b.SegStart[h] = lastRing < 0 ? Point{0, 0} : b.SegEnd[8 * lastRing + j];
      // Without mirroring the arms are spread evenly in whole degrees: three arms stand at 0, 120
      // and 240.
      int x = g.dx, y = g.dy, armAngle = 360 * j / arms;
      if (mirror) {
        x = g.dx * kMirrorDx[j];
        y = g.dy * kMirrorDy[j];
        armAngle = kMirrorArmAngle[j];
      }
      const int rotation = Trunc(b.Theta) + body.angle + armAngle;
      double length = 0;
      const Vector v = SegmentVector(x, y, rotation, stage, &length);
      Point& end = b.SegEnd[h];
      // Ends are cut to whole pixels, and the next ring starts from the cut value, so the segments
      // of an arm join exactly.
      end = {b.SegStart[h].x + Trunc(v.x), b.SegStart[h].y + Trunc(v.y)};
      b.MinX = std::min(b.MinX, end.x);
      b.MaxX = std::max(b.MaxX, end.x);
      b.MinY = std::min(b.MinY, end.y);
      b.MaxY = std::max(b.MaxY, end.y);
      b.FullLen[h] = static_cast<std::int16_t>(Trunc(length + 0.5));
      int c = g.colours[b.Slot[h] % kColours] % kColours;
      // In mode 2 white segments turn green; ChangeSlot applies the same rule and must stay in
      // step.
      if (env->asexual == 2 && c == kWhite) c = kGreen;
      b.SegColour[h] = static_cast<std::int16_t>(c);
      const int gainRate = env->GainTable[c];
      (gainRate < 0 ? loss : gain) += gainRate * length;
      b.LengthByColour[c] += b.FullLen[h];
      total += length;
      if (c == kCyan && b.ThrustCount < kSegmentSlots) {
        ThrustRecord& t = b.Thrusters[b.ThrustCount++];
        t.armMask = body.armMask[j];
        const Point s = b.SegStart[h];
        // A segment that starts at the centre pushes straight against its own direction and causes
        // no turn.
        if (s.x == 0 && s.y == 0) {
          t.pushX = -end.x;
          t.pushY = -end.y;
          t.pushSpin = 0;
        } else {
          // The push along the line from the centre through the segment's start, and a turn
          // from the part across it.
          const double r = std::sqrt(double(s.x) * s.x + double(s.y) * s.y);
          // Splits the segment into a part across the line from the centre and a part along it.
          // With start (10,0) and end (13,4), across is 4, full is 5 and radial is 3, giving a
          // push of (3,0) and a spin of 2.
          const double across = r == 0 ? 0 : (double(end.y) * s.x - double(end.x) * s.y) / r;
          const int whole = Trunc(across);
          const int full = b.FullLen[h];
          const double radial = std::fabs(double(std::abs(full)) - std::abs(whole)) < 0.0001
                                    ? 0
                                    : std::sqrt(double(full) * full - double(whole) * whole);
          t.pushX = s.x * radial / r;
          t.pushY = s.y * radial / r;
          t.pushSpin = across / 2;
        }
        t.period = static_cast<std::uint8_t>(g.period + 1);
        t.segment = static_cast<std::uint8_t>(h);
        // Multiplies before dividing so that integer division loses little. A push of length 3,
        // four mask bits, four arms and period 3 add 3 x 4 x 256 / 16 = 192.
        b.ThrustTotal += Trunc(std::sqrt(t.pushX * t.pushX + t.pushY * t.pushY)) * std::popcount(t.armMask) * 256 /
                         (arms * (g.period + 1));
      }
    }
    if (exists) lastRing = i;
  }
  b.LossSum = Trunc(loss);
  b.GainSum = Trunc(gain);
  double mass = 0;
  for (int c = 0; c < kColours; ++c) mass += double(env->MassTable[c]) * b.LengthByColour[c];
  b.Mass = static_cast<float>(mass);
  return total == 0 ? 1 : Trunc(total);
}

// Builds the body twice: first at the adult stage to learn the adult energy, then at the stage the
// present energy allows. The second build replaces the geometry and sums of the first.
void Develop(Biot& b, bool keepEnergy) {
  Environment* env = b.environment;
  const int adult = b.genome.body.b[9];
  std::fill(std::begin(b.Slot), std::end(b.Slot), static_cast<std::uint8_t>(b.genome.body.b[0] % 5));
  b.AdultEnergy = BuildBody(b, adult) * EnergyPerLength;
  if (!keepEnergy || b.Energy <= 0) b.Energy = b.AdultEnergy;
  if (b.Energy > 0) {
    // Less energy means a higher stage, held between adult and kMaxStage. With adult stage 5,
    // adult energy 16000 and energy 4000, the stage is 5 + 8 - 1 = 12.
    b.Stage = std::max(std::min(adult + 2 * b.AdultEnergy / b.Energy - 1, kMaxStage), adult);
  } else {
    b.Stage = kMaxStage;
  }
  // The inverse of the stage formula; the divisor is at least 1 because Stage is never below
  // adult. In the same example it gives 32000 / 8 = 4000.
  b.GrowthThreshold = 2 * b.AdultEnergy / (b.Stage - adult + 1);
  b.TotalLength = BuildBody(b, b.Stage);
  b.Capacity = EnergyPerLength * b.TotalLength;
  b.OwnId = NextIdentity(env);
  // Must follow the second build, so that segments begin at their full length for the actual
  // stage.
  std::copy(std::begin(b.FullLen), std::end(b.FullLen), std::begin(b.CurLen));
}

void RandomizeBiot(Biot& b) {
  b.MaxSegments = kSegmentSlots;
  for (auto& g : b.genome.seg) RandomizeSegmentGene(g);
  RandomizeBodyGenes(b.genome.body);
  b.ParentId = NextIdentity(b.environment);
  b.VelX = b.VelY = 0;
  Develop(b, false);
  PlaceRandomly(b);
}

void InheritFrom(Biot& b, const Biot& parent) {
  Environment* env = b.environment;
  ResetStepState(b);
  for (int k = 0; k < kRings; ++k) {
    const SegmentGene* source = &parent.genome.seg[k];
    // Each ring is drawn separately from either parent. The random number is taken only when the
    // parent has mated, so mating also changes the random sequence that follows.
    if (parent.Mated && (RandomNext() & 0x100u)) source = &parent.MateGenome.seg[k];
    b.genome.seg[k] = *source;
    MutateSegmentGene(b.genome.seg[k], env->chance);
  }
  b.genome.body = parent.genome.body;
  if (parent.Mated) {
    CrossBodyGenes(b.genome.body, parent.MateGenome.body);
    PlaySoundResource(env, "mate", false);
  }
  MutateBodyGenes(b.genome.body, env->chance);
  b.MaxSegments = kSegmentSlots;
  b.PosX = parent.PosX;
  b.PosY = parent.PosY;
  // The divisor runs from 1 to 8: an adult energy of 16000 and b5 = 3 give the child 4000. Develop
  // keeps this amount if it is positive and derives the stage from it.
  b.Energy = parent.AdultEnergy / ((parent.genome.body.b[5] & 7) + 1);
  b.ParentId = parent.OwnId;
  // Carries over the time since the last thrust, as the child's age starts at 0. Parent age 100
  // and last thrust 90 give -10, which wraps; unsigned subtraction from the child's age still
  // yields 10.
  b.LastThrustAge = parent.LastThrustAge - parent.Age;
  b.ThrustIndex = parent.ThrustIndex;
  Develop(b, true);
}

void ChangeSlot(Biot& b, int h, int slot) {
  Environment* env = b.environment;
  int c = b.genome.seg[h / kArms].colours[slot] % kColours;
  if (env->asexual == 2 && c == kWhite) c = kGreen;
  if (c != b.SegColour[h] && b.CurLen[h] > 0) {
    if (b.RedrawMode == -1) b.RedrawMode = -2;
    const int len = b.CurLen[h];
    // Takes the old colour out of the sums before adding the new one, each on the side its sign
    // selects. For length 10, going from gain 4 to -3 lowers GainSum by 40 and LossSum by 30.
    const int oldColour = b.SegColour[h] % kColours;
    const int oldGain = env->GainTable[oldColour];
    (oldGain < 0 ? b.LossSum : b.GainSum) -= oldGain * len;
    b.LengthByColour[oldColour] -= len;
    b.SegColour[h] = static_cast<std::int16_t>(c);
    const int newGain = env->GainTable[c];
    (newGain < 0 ? b.LossSum : b.GainSum) += newGain * len;
    b.LengthByColour[c] += len;
    if (c == kCyan) {
      // Takes over the first record whose segment is no longer cyan, and extends the list only
      // when there is none.
      int n = 0;
      while (n < b.ThrustCount && b.SegColour[b.Thrusters[n].segment] == kCyan) ++n;
      if (n == b.ThrustCount && b.ThrustCount < kSegmentSlots) ++b.ThrustCount;
      if (n < b.ThrustCount) {
        b.Thrusters[n].period = static_cast<std::uint8_t>(b.genome.seg[h / kArms].period + 1);
        b.Thrusters[n].segment = static_cast<std::uint8_t>(h);
      }
    }
  }
  b.Slot[h] = static_cast<std::uint8_t>(slot);
}
