// The second half of a biot's step: energy, death, birth, growth, life span and regeneration;
// and what happens when segments of two biots cross: mating, fights and colour reactions.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>

#include "environment.h"
#include "isaac.h"

namespace {

// Energy stays inside the int range, whatever a population file or many feedings brought.
void AddEnergy(int& energy, long long change) {
  // The sum is formed in 64 bits, so it cannot overflow before the clamp: INT_MAX - 10 plus 100
  // ends as INT_MAX.
  energy = static_cast<int>(std::clamp<long long>(energy + change, INT_MIN, INT_MAX));
}

int TruncSaturated(double v) {
  // NaN is caught first because a clamp lets it through, and converting it to int is undefined.
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

void Birth(Biot& b) {
  Environment* env = b.environment;
  // The parent drops to AdultEnergy before a child is tried, so it pays even when none finds a
  // place.
  b.Energy = b.AdultEnergy;
  const int n = (b.genome.body.b[5] & 7) + 1;
  int born = 0;
  for (int t = 0; t < n; ++t) {
    Biot* child = new (std::nothrow) Biot(env);
    if (!child) continue;
    InheritFrom(*child, b);
    // Until AddBiot accepts the child it belongs to this function and must be deleted here; one
    // failure also ends the litter.
    if (!PlaceBeside(*child, b) || !AddBiot(env, child)) {
      delete child;
      break;
    }
    ++born;
  }
  if (born > 0) {
    PlaySoundResource(env, "birth", false);
    b.Mated = 0;
  }
}

void Grow(Biot& b) {
  EraseFromScreen(b);
  DeleteBitmaps(b);
  --b.Stage;
  // Stage counts down to the adult stage b[9] and the caller grows only above it, so the divisor
  // is at least 1. With AdultEnergy 600 and b[9] = 2, reaching stage 3 sets 1200 / 2 = 600 and
  // reaching stage 2 sets 1200.
  b.GrowthThreshold = 2 * b.AdultEnergy / (b.Stage - b.genome.body.b[9] + 1);
  b.TotalLength = BuildBody(b, b.Stage);
  std::copy(std::begin(b.FullLen), std::end(b.FullLen), std::begin(b.CurLen));  // growing heals
  b.Capacity = EnergyPerLength * b.TotalLength;
  SetBox(b);
  PaintColourBitmap(b, b.RedrawMode);
  MoveOnScreen(b);
  PaintMaskBitmap(b);
  RememberDrawnPosition(b);
}

void Regenerate(Biot& b) {
  Environment* env = b.environment;
  b.Regenerating = 0;
  const int segments = std::min(b.Segments, kSegmentSlots);
  // Energy is tested once per arm, so an arm already begun goes on even if its cost takes Energy
  // below a quarter of Capacity.
  for (int r = 0; r < kArms && b.Energy > (b.Capacity >> 2); ++r) {
    for (int h = r; h < segments; h += kArms) {
      if (b.CurLen[h] >= b.FullLen[h] || b.FullLen[h] <= 0) continue;
      AddEnergy(b.Energy, -static_cast<long long>(env->regenerationCost));
      ++b.CurLen[h];
      b.Regenerating = 1;
      // Damage stores a lost segment as -FullLen. From -5 it takes five paid steps to reach 0 and
      // a sixth to reach 1; until then the break holds back the segments further out.
      if (b.CurLen[h] <= 0) break;  // a lost segment on its way back
      if (b.CurLen[h] == b.FullLen[h] || b.CurLen[h] == 1) b.RedrawMode = -2;
      const int c = b.SegColour[h] % kColours;
      const int gain = env->GainTable[c];
      (gain > 0 ? b.GainSum : b.LossSum) += gain;
      ++b.LengthByColour[c];
      ++b.TotalLength;
    }
  }
}

// Takes a whole segment's current length out of the totals.
void Remove(Biot& b, int h, int d) {
  Environment* env = b.environment;
  const int c = b.SegColour[h] % kColours;
  b.TotalLength -= d;
  // The units leave the sum in which Regenerate books them: 3 units with a gain of -2 make e = -6,
  // which raises LossSum by 6.
  const int e = d * env->GainTable[c];
  (e < 1 ? b.LossSum : b.GainSum) -= e;
  b.LengthByColour[c] -= d;
}

}  // namespace

bool LiveOneStep(Biot& b) {
  Environment* env = b.environment;
  // Each unit of length costs one energy unit a step and green earns the light; in crowded
  // times the sign turns.
  if (env->Crowding > 0) {
    AddEnergy(b.Energy, static_cast<long long>(b.TotalLength) - b.GainSum);
  } else {
    AddEnergy(b.Energy, static_cast<long long>(b.GainSum) - b.TotalLength);
  }
  if (b.Energy <= 0 || b.TotalLength <= 0) {
    PlaySoundResource(env, b.LossSum > b.Energy ? "death" : "old", false);
    EraseFromScreen(b);
    return false;
  }
  // True at ages 15, 31, 47 and so on. Birth resets Energy, so growth in the same step is judged
  // by what the parent has left.
  if ((b.Age & 15) == 15) {
    const int mode = env->asexual;
    if (b.Energy > 2 * b.AdultEnergy && (mode >= 2 || (mode == 1 && b.Mated > 0))) Birth(b);
    if (b.genome.body.b[9] < b.Stage && b.Energy > b.GrowthThreshold) Grow(b);
    const int lifeSpan = env->lifeSpan;
    if (lifeSpan != 0 && b.Age > static_cast<std::uint32_t>(lifeSpan)) b.Dying = 1;
  }
  const std::uint32_t every = static_cast<std::uint32_t>(env->regenerationTime.load());
  // The setting acts as a bit mask on Age: 7 allows every eighth step, 0 every step.
  if (b.Regenerating && (b.Age & every) == every && b.Energy > (b.Capacity >> 2)) Regenerate(b);
  return true;
}

void ReceiveMate(Biot& b, const Biot& partner) {
  b.MateGenome = partner.genome;
  b.Mated = partner.Segments;
}

void TryMate(Biot& self, Biot& other, int a, int c) {
  if (a == kWhite && c != kWhite) {
    // The codes lie on a circle of 16, so 0 and 15 differ by 15 and still count as neighbours.
    const int codeDiff = std::abs((self.genome.body.b[10] & 15) - (other.genome.body.b[10] & 15));
    if (other.Stage == other.genome.body.b[9] && (codeDiff <= 1 || codeDiff >= 15)) {
      ReceiveMate(other, self);
      other.RedrawMode = 4;
    }
  } else if (c == kWhite && a != kWhite) {
    if (self.Stage == self.genome.body.b[9]) {
      ReceiveMate(self, other);
      self.RedrawMode = 4;
    }
  }
}

// A bite shorter than the segment reaches only its own length; otherwise the rest of the arm falls
// too. With lengths 6, 4 and a lost -3 along the arm, c = 4 gives 4 and c = 6 gives 10.
int Reach(const Biot& b, int h, int c) {
  if (c < b.CurLen[h]) return c;
  int reach = b.CurLen[h];
  const int segments = std::min(b.Segments, kSegmentSlots);
  for (int m = h + kArms; m < segments; m += kArms) {
    if (b.CurLen[m] > 0) reach += b.CurLen[m];
  }
  return reach;
}

// Works out the change for self alone and alters neither biot, so Fight can compute both sides
// from the same state before it applies either.
ExchangeResult Exchange(const Biot& self, int h, const Biot& them, int k) {
  const Environment* env = self.environment;
  const int f = env->FightMatrix[self.SegColour[h] % kColours][them.SegColour[k] % kColours];
  const double s = self.ThrustTotal, t = them.ThrustTotal;
  const int c = std::min<int>(them.CurLen[k], self.CurLen[h]);
  if (f > 0) {
    // Self bites: it gains a share of their energy by the length it reaches.
    const int e = Reach(them, k, c);
    long long g = them.Energy;
    if (them.TotalLength - e > 0) {
      double q = double(e) * f * them.Energy / them.TotalLength;
      // Equal thrust gives a factor of 1, thrust on self's side alone 1.5. Reach 5 of length 40
      // with f = 2 and energy 400 gives 100, of which self receives 75.
      if (s + t > 0) q *= s / (s + t) + 0.5;
      g = TruncSaturated(q);
    }
    return {static_cast<int>(g * 3 / 4), 0};
  }
  // Self is bitten: it loses length and, unless the segment is blue armour, energy.
  const int e = Reach(self, h, c);
  if (self.TotalLength - e <= 0) return {-self.Energy, c};
  double q = double(c) * f * self.Energy / self.TotalLength;
  if (s + t > 0) q *= t / (s + t) + 0.5;
  return {self.SegColour[h] == kBlue ? 0 : TruncSaturated(q), c};
}

bool Damage(Biot& b, int h, int len) {
  const int d = std::min<int>(b.CurLen[h], len);
  b.CurLen[h] = static_cast<std::int16_t>(b.CurLen[h] - d);
  b.Regenerating = 1;
  Remove(b, h, d);
  if (b.CurLen[h] > 0) return false;
  // Cut off, and with it the rest of the arm.
  const int end = std::min(b.MaxSegments, kSegmentSlots);
  for (int m = h; m < end; m += kArms) {
    if (m != h && b.CurLen[m] > 0) Remove(b, m, b.CurLen[m]);
    // The negative length marks the segment as lost and is where Regenerate starts counting up.
    b.CurLen[m] = static_cast<std::int16_t>(-b.FullLen[m]);
  }
  return true;
}

// Returns true when a segment was cut off on either side; SegmentContacts then does not count the
// crossing as a contact.
bool Fight(Biot& self, int i, Biot& other, int k) {
  const Environment* env = self.environment;
  const int a = self.SegColour[i] % kColours, c = other.SegColour[k] % kColours;
  if (env->FightMatrix[a][c] == 0 || self.Energy <= 0 || other.Energy <= 0) return false;
  const BodyGenes &mine = self.genome.body, &theirs = other.genome.body;
  // Biots with the same parent spare each other unless bit 0 of b[3] is set in at least one; the
  // next test does the same for parent and child with b[2].
  if (self.ParentId == other.ParentId && !((mine.b[3] | theirs.b[3]) & 1)) return false;
  if ((self.OwnId == other.ParentId || other.OwnId == self.ParentId) && !((mine.b[2] | theirs.b[2]) & 1)) return false;
  const ExchangeResult toOther = Exchange(other, k, self, i);
  const ExchangeResult toSelf = Exchange(self, i, other, k);
  AddEnergy(other.Energy, toOther.energy);
  const bool cut1 = Damage(other, k, toOther.length);
  other.RedrawMode = env->FlashPenTable[c];
  AddEnergy(self.Energy, toSelf.energy);
  const bool cut2 = Damage(self, i, toSelf.length);
  self.RedrawMode = env->FlashPenTable[a];
  return cut1 || cut2;
}

void ColourReaction(Biot& self, int i, int colour) {
  const Environment* env = self.environment;
  if (colour < 0 || colour >= kColours || self.Slot[i] == colour) return;
  switch (self.genome.body.b[1] & 3) {
    case 1:
      if (env->oneColor) ChangeSlot(self, i, colour);
      break;
    case 2:
      if (env->twoColor) {
        // Recolours the group of eight that holds slot i: for i = 13, slots 8 to 15.
        for (int h = 8 * (i / 8); h < 8 * (i / 8) + 8; ++h) ChangeSlot(self, h, colour);
      }
      break;
    case 3:
      if (env->threeColor) {
        for (int h = 0; h < kSegmentSlots; ++h) ChangeSlot(self, h, colour);
      }
      break;
    default: break;
  }
}
