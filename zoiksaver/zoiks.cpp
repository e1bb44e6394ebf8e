/*
 * Simulates one Zoikling: its inherited traits, its body on the screen and its decision at each
 * step. The constructors draw or inherit pairs of alleles and derive from them the values Move
 * uses. Move senses the three pixels around the head, condenses them into one number r, and takes
 * from r both the turn and whether the body advances. The screen is the food: a pixel is tasted
 * just before the head covers it, and the tail leaves black behind. Males find a mate through the
 * global Fem, and deaths and matings are only reported to the caller.
 */
#include "zoiks.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "layer/automation.h"
#include "win/crt.h"

const TColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), cyan(0, 255, 255), magenta(255, 0, 255),
    yellow(255, 255, 0), black(0, 0, 0);

int MaxX = 0, MaxY = 0;
int nID = 0;
// Does not own the Zoik. Males ready to mate read through it in Move, so it must be cleared before
// its Zoik is deleted.
Zoik* Fem = nullptr;
int numDormant = 0;
int oldZoiks = 0;

int random(int n) { return n == 0 ? 0 : crt::rand() % n; }

void randomize() { crt::srand(layer::automation::Seed(static_cast<std::uint32_t>(std::time(nullptr)))); }

void DirError(int dir) {
  std::FILE* dbg = crt::fopen("Zoik.dbg", "w");
  if (dbg == nullptr) std::_Exit(2);
  std::fprintf(dbg, "ERROR: Dir = %d\n", dir);
  const bool written = crt::fclose(dbg) == 0;
  // _Exit need not flush open streams, so any other log is flushed here first.
  std::fflush(nullptr);
  std::_Exit(written ? 1 : 2);
}

namespace {

// Identities wrap around rather than overflow, whatever a population file said.
int NextId() {
  const int id = nID;
  nID = static_cast<int>(static_cast<unsigned int>(nID) + 1u);
  return id;
}

const TColor& ColourOf(int allele) { return allele == 0 ? red : allele == 1 ? green : blue; }

// Red with red or blue shows red; green with green or red shows green; blue with blue or
// green shows blue.
int Dominant(int a, int b) {
  // The colours beat each other in a circle, so taking the larger or smaller number would not do:
  // 0 beats 2, 2 beats 1 and 1 beats 0.
  if (a == b) return a;
  const int low = a < b ? a : b, high = a < b ? b : a;
  if (low == 0 && high == 2) return 0;
  if (low == 0 && high == 1) return 1;
  return 2;
}

// The allele shown by sex: female allele 0, male allele 1.
int BySex(int male, const int allele[2]) { return male ? allele[1] : allele[0]; }
// The allele shown by a coin: a draw of 0 shows allele 1.
int ByCoin(const int allele[2]) { return random(2) == 0 ? allele[1] : allele[0]; }
// One of a parent's two alleles: a draw of 0 takes allele 1.
int OneOf(const int allele[2]) { return random(2) == 0 ? allele[1] : allele[0]; }
// The same allele of the father (draw 0) or the mother.
int FromEither(const int mother[2], const int father[2], int i) { return random(2) == 0 ? father[i] : mother[i]; }

}  // namespace

// ---- SegmentList ----

SegmentList::~SegmentList() {
  if (tail == nullptr) return;
  Segment* s = tail;
  while (s != head) {
    Segment* up = s->headward;
    delete s;
    s = up;
  }
  delete head;
}

// For a body T N H gaining X, N returns to the body colour, then H becomes the neck and X the
// head. The drawing mode is set each time because deltail leaves R2_BLACK.
void SegmentList::addhead(const TPoint& p, TDC& dc, const TColor& body, const TColor& neck) {
  auto* s = new Segment{nullptr, nullptr, p};
  dc.SetROP2(R2_COPYPEN);
  if (count > 1) dc.SetPixel(NeckPix(), body);
  count += 1;
  if (head == nullptr) {
    s->tailward = s->headward = s;
    tail = head = s;
  } else {
    s->tailward = head;
    s->headward = tail;
    head->headward = s;
    tail->tailward = s;
    head = s;
  }
  if (count > 1) dc.SetPixel(NeckPix(), neck);
  dc.SetPixel(head->p, body);
}

void SegmentList::deltail(TDC& dc) {
  if (count > 0) count -= 1;
  if (head == nullptr) {
    delete tail;
    tail = nullptr;
    count = 0;
    return;
  }
  dc.SetROP2(R2_BLACK);
  dc.SetPixel(tail->p, black);
  // The last segment stays even though count is now 0, so head and tail remain usable for x, y and
  // NeckPix.
  if (tail == head) return;
  Segment* old = tail;
  tail = old->headward;
  tail->tailward = head;
  head->headward = tail;
  delete old;
}

// ---- Zoik ----

Zoik::Zoik() = default;

// Scores a colour from -510 to 510, its own channel twice minus the other two. For a red body pure
// red gives 510, cyan -510, and white or black 0.
int Zoik::Taste(const TColor& c) const {
  if (BodyColour == red) return 2 * c.Red() - c.Green() - c.Blue();
  if (BodyColour == blue) return 2 * c.Blue() - c.Green() - c.Red();
  return 2 * c.Green() - c.Blue() - c.Red();
}

// Male must be set first, as a female's neck takes the complement of her body colour while a
// male's matches his body.
void Zoik::ExpressColour() {
  BodyColour = ColourOf(Dominant(ColourAllele[0], ColourAllele[1]));
  if (Male) {
    NeckColour = BodyColour;
  } else {
    NeckColour = BodyColour == red ? cyan : BodyColour == green ? magenta : yellow;
  }
}

Zoik::Zoik(TDC& dc) {
  Dir = random(4);
  Id = NextId();
  SexAllele[0] = random(2);
  SexAllele[1] = random(2);
  Male = SexAllele[0] != SexAllele[1] ? 1 : 0;
  ColourAllele[0] = random(3);
  ColourAllele[1] = random(3);
  ExpressColour();
  LeftTurnAllele[0] = random(32766) + 1;
  LeftTurnAllele[1] = random(32766) + 1;
  // Keeps the right bound below the left one, as Move needs: a left allele of 100 gives 0 to 98,
  // and 1 or 2 gives 0.
  RightTurnAllele[0] = random(LeftTurnAllele[0] - 1);
  RightTurnAllele[1] = random(LeftTurnAllele[1] - 1);
  LeftTurnBound = BySex(Male, LeftTurnAllele);
  RightTurnBound = BySex(Male, RightTurnAllele);
  LikeAllele[0] = random(1019) - 510;
  LikeAllele[1] = random(1019) - 510;
  LikeLevel = BySex(Male, LikeAllele);
  AvoidAllele[0] = random(1019) - 510;
  AvoidAllele[1] = random(1019) - 510;
  AvoidLevel = BySex(Male, AvoidAllele);
  Energy = 3500;
  Age = 0;
  Dormant = 0;
  PeakEnergy = 3500;
  DormancyDropAllele[0] = random(4000) + 1000;
  DormancyDropAllele[1] = random(4000) + 1000;
  DormancyDrop = ByCoin(DormancyDropAllele);
  DormancyLevelAllele[0] = random(28999) + 1000;
  DormancyLevelAllele[1] = random(28999) + 1000;
  DormancyLevel = ByCoin(DormancyLevelAllele);
  MatingLevelAllele[0] = random(27999) + 3000;
  MatingLevelAllele[1] = random(27999) + 3000;
  MatingLevel = ByCoin(MatingLevelAllele);
  SenseRangeAllele[0] = random(200);
  SenseRangeAllele[1] = random(200);
  SenseRange = BySex(Male, SenseRangeAllele);
  const TPoint p(random(MaxX), random(MaxY));
  Segments.addhead(p, dc, BodyColour, NeckColour);
  Segments.addhead(TPoint(p.x + 1, p.y), dc, BodyColour, NeckColour);
}

Zoik::Zoik(TDC& dc, Zoik* mother, Zoik* father) {
  Dir = random(4);
  Id = NextId();
  SexAllele[0] = OneOf(mother->SexAllele);
  SexAllele[1] = OneOf(father->SexAllele);
  Male = SexAllele[0] != SexAllele[1] ? 1 : 0;
  ColourAllele[0] = OneOf(mother->ColourAllele);
  ColourAllele[1] = OneOf(father->ColourAllele);
  ExpressColour();
  for (int i = 0; i < 2; ++i) {
    // Both bounds of a pair come from the same parent, which keeps the right one below the left;
    // mixing parents could reverse them.
    const Zoik* from = random(2) == 0 ? father : mother;
    LeftTurnAllele[i] = from->LeftTurnAllele[i];
    RightTurnAllele[i] = from->RightTurnAllele[i];
  }
  LikeAllele[0] = FromEither(mother->LikeAllele, father->LikeAllele, 0);
  LikeAllele[1] = FromEither(mother->LikeAllele, father->LikeAllele, 1);
  AvoidAllele[0] = FromEither(mother->AvoidAllele, father->AvoidAllele, 0);
  AvoidAllele[1] = FromEither(mother->AvoidAllele, father->AvoidAllele, 1);
  LeftTurnBound = BySex(Male, LeftTurnAllele);
  RightTurnBound = BySex(Male, RightTurnAllele);
  LikeLevel = BySex(Male, LikeAllele);
  AvoidLevel = BySex(Male, AvoidAllele);
  // With LikeLevel at or below AvoidLevel the like test in Move would decide nothing. For a
  // daughter showing avoid 80, a mother's allele of 20 is taken, while a mother's 80 passes the
  // choice to the father's.
  if (LikeLevel <= AvoidLevel) {
    // The shown avoid allele comes from the mother, or from the father when hers is the one
    // that failed; it need not be better.
    const int shown = Male ? 1 : 0;
    const int replacement =
        mother->AvoidAllele[shown] != AvoidLevel ? mother->AvoidAllele[shown] : father->AvoidAllele[shown];
    AvoidAllele[shown] = replacement;
    AvoidLevel = replacement;
  }
  Energy = 1500;
  Age = 0;
  Dormant = 0;
  PeakEnergy = 1500;
  for (int i = 0; i < 2; ++i)
    DormancyDropAllele[i] = FromEither(mother->DormancyDropAllele, father->DormancyDropAllele, i);
  for (int i = 0; i < 2; ++i)
    DormancyLevelAllele[i] = FromEither(mother->DormancyLevelAllele, father->DormancyLevelAllele, i);
  for (int i = 0; i < 2; ++i)
    MatingLevelAllele[i] = FromEither(mother->MatingLevelAllele, father->MatingLevelAllele, i);
  for (int i = 0; i < 2; ++i) SenseRangeAllele[i] = FromEither(mother->SenseRangeAllele, father->SenseRangeAllele, i);
  DormancyDrop = ByCoin(DormancyDropAllele);
  DormancyLevel = ByCoin(DormancyLevelAllele);
  MatingLevel = BySex(Male, MatingLevelAllele);
  SenseRange = BySex(Male, SenseRangeAllele);
  Segments.addhead(mother->Segments.tail->p, dc, BodyColour, NeckColour);
  Segments.addhead(mother->Segments.tailette()->p, dc, BodyColour, NeckColour);
}

int Zoik::Move(TDC& dc) {
  if (Dormant) return 0;
  const int x = Segments.x(), y = Segments.y();

  bool attracted = false;
  int dx = 0, dy = 0;
  // Each axis is compared with the sum of both ranges, so the reach is a square. With him at x 120
  // and her at 100, dx is 20 and the pixel on his right reads as his own colour, which repels him.
  if (Fem != nullptr && Male && Energy > MatingLevel) {
    const int fx = Fem->Segments.x(), fy = Fem->Segments.y();
    const int range = Fem->SenseRange + SenseRange;
    if (std::abs(fx - x) < range && std::abs(fy - y) < range) {
      attracted = true;
      dx = x - fx;
      dy = y - fy;
    }
  }

  // The three neighbours as offsets from the head: left, right, ahead.
  int off[3][2];
  switch (Dir) {
    case 0: off[0][0] = -1, off[0][1] = 0, off[1][0] = 1, off[1][1] = 0, off[2][0] = 0, off[2][1] = -1; break;
    case 1: off[0][0] = 0, off[0][1] = -1, off[1][0] = 0, off[1][1] = 1, off[2][0] = 1, off[2][1] = 0; break;
    case 2: off[0][0] = 1, off[0][1] = 0, off[1][0] = -1, off[1][1] = 0, off[2][0] = 0, off[2][1] = 1; break;
    case 3: off[0][0] = 0, off[0][1] = 1, off[1][0] = 0, off[1][1] = -1, off[2][0] = -1, off[2][1] = 0; break;
    default: DirError(Dir);
  }
  int taste[3];
  bool liked[3], repelling[3];
  for (int i = 0; i < 3; ++i) {
    const int ox = off[i][0], oy = off[i][1];
    TColor c = dc.GetPixel(x + ox, y + oy);
    // Beyond the screen edge, and away from the female it is drawn to, a Zoikling senses
    // its own colour.
    const bool own =
        (ox == -1 && (x < 1 || (attracted && dx < 0))) || (ox == 1 && (x >= MaxX || (attracted && dx > 0))) ||
        (oy == -1 && (y < 1 || (attracted && dy < 0))) || (oy == 1 && (y >= MaxY || (attracted && dy > 0)));
    if (own) c = BodyColour;
    taste[i] = Taste(c);
    const bool ownColour = c == BodyColour;
    liked[i] = taste[i] > AvoidLevel && !ownColour && taste[i] >= LikeLevel;
    repelling[i] = taste[i] <= AvoidLevel || ownColour;
  }
  const int tL = taste[0], tR = taste[1], tA = taste[2];

  // r picks the turn: with bounds 8000 and 20000, up to 8000 turns right, up to 20000 left, and
  // more goes straight. The tests below adjust it for right, left and ahead in that order, each
  // starting from what the former left.
  int r = random(32767);
  int best = -32766;
  if (liked[1] && tR - best > 5) {
    r = RightTurnBound;
    best = tR;
  }
  if (repelling[1] && r <= RightTurnBound) r = RightTurnBound + 1 + random(32767 - RightTurnBound);
  if (liked[0]) {
    if (tL == best) {
      r = random(LeftTurnBound);
    } else if (tL - best > 5) {
      r = LeftTurnBound;
      best = tL;
    }
  }
  if (repelling[0] && RightTurnBound < r && r <= LeftTurnBound) r = 32767;
  if (liked[2]) {
    // With best at 100, a taste ahead of 96 or 130 goes straight, 100 keeps the choice made for
    // the sides, and 90 draws afresh.
    if (best - tA < 6 && tA != best) r = 32767;
    if (best - tA >= 6) r = random(32767);
  }
  // -1 lies below every draw, so it turns right without advancing, and the mating test below
  // recognises it.
  if (repelling[2] && r > LeftTurnBound) r = -1;

  if (this == Fem) {
    // The waiting female turns in place until her energy is more than 100 below her mating level.
    if (MatingLevel - Energy > 100) {
      Fem = nullptr;
    } else {
      r = -1;
    }
    // She sparkles: every segment but the tail, at random in body or neck colour.
    dc.SetROP2(R2_COPYPEN);
    for (Segment* s = Segments.head; s != Segments.tail; s = s->tailward)
      dc.SetPixel(s->p, random(2) == 0 ? BodyColour : NeckColour);
  }

  if (r <= RightTurnBound) {
    Dir = (Dir + 1) % 4;
  } else if (r <= LeftTurnBound) {
    Dir = (Dir + 3) % 4;
  }
  TPoint ahead(x, y);
  switch (Dir) {
    case 0: ahead.y -= 1; break;
    case 1: ahead.x += 1; break;
    case 2: ahead.y += 1; break;
    default: ahead.x -= 1; break;
  }

  if (r < 1) {
    if (Length() > 2 && this != Fem) Segments.deltail(dc);
  } else {
    // Tasted before addhead paints the pixel, or the Zoikling would eat its own colour.
    Energy += Taste(dc.GetPixel(ahead));
    Segments.addhead(ahead, dc, BodyColour, NeckColour);
  }

  Energy -= 10;
  if (Energy >= 30000) Energy = 29999;
  if (Energy < 1) {
    Energy = 0;
    Fem = nullptr;
    return 1;
  }
  Age += 1;
  if (Age > 49999) {
    Energy = 0;
    oldZoiks += 1;
    Fem = nullptr;
    return 1;
  }
  if (Energy > PeakEnergy) PeakEnergy = Energy;

  // Allows one segment more than the full thousands of energy, so 3500 allows 4. After an advance
  // this trim takes off the tail, which makes the body crawl rather than grow.
  const int n = Energy / 1000 + 1;
  while (Length() > n) Segments.deltail(dc);

  // Needs both a fall from the peak and a low level: with drop 2000, level 5000 and peak 6000,
  // energy 3900 qualifies and 4100 does not.
  if (PeakEnergy - Energy > DormancyDrop && Energy < DormancyLevel) {
    Dormant = 1;
    numDormant += 1;
    if (this == Fem) Fem = nullptr;
  }

  if (Energy > MatingLevel) {
    if (Male) {
      // For a male r is negative only when the way ahead repelled him, so he mates when blocked
      // close to her, at most 5 pixels away on each axis.
      if (Fem != nullptr && r < 0 && std::abs(Fem->Segments.x() - Segments.x()) < 6 &&
          std::abs(Fem->Segments.y() - Segments.y()) < 6)
        return 2;
    } else if (Fem == nullptr) {
      Fem = this;
    }
  }
  return 0;
}
