/*
 * Keeps the living Zoiklings in a circular list, gives the current one its turn, and converts the
 * whole population to and from text. StepCurrent lets Zoik::Move decide what happened and then
 * carries out the death or birth on the list, so Move itself never frees or creates a Zoikling.
 * The list owns its members, while the global Fem merely points at one and is cleared when that
 * one goes. Saving consumes the list, and loading rebuilds each body by replaying its points from
 * tail to head.
 */
#include "zoiklist.h"

#include <algorithm>
#include <istream>
#include <memory>
#include <ostream>
#include <vector>

int numZoiks = 0, newZoiks = 0, dedZoiks = 0, dedInfants = 0;

// ---- ZoikList ----

ZoikList::~ZoikList() {
  // A member linked to itself is the last one, so the walk ends there. The next pointer is taken
  // before the delete because z is gone afterwards.
  while (curr != nullptr) {
    Zoik* z = curr;
    curr = (z->next == z) ? nullptr : z->next;
    if (z == Fem) Fem = nullptr;
    z->prev->next = z->next;
    z->next->prev = z->prev;
    delete z;
  }
  first = last = nullptr;
}

void ZoikList::append(Zoik* z) {
  if (first == nullptr) {
    z->next = z->prev = z;
    first = last = z;
  } else {
    z->prev = last;
    z->next = first;
    last->next = z;
    first->prev = z;
    last = z;
  }
  curr = z;
  numZoiks += 1;
}

void ZoikList::add(TDC& dc) {
  append(new Zoik(dc));
  newZoiks += 1;
}

void ZoikList::add(TDC& dc, Zoik* mother, Zoik* father) {
  append(new Zoik(dc, mother, father));
  newZoiks += 1;
}

void ZoikList::add() { append(new Zoik()); }

void ZoikList::adopt(Zoik* z) { append(z); }

// Counts each removal as a death, and one below age 2000 as an infant death too. WritePopulation
// empties the list through here, so statistics have to be taken before saving.
void ZoikList::delCurr() {
  Zoik* z = curr;
  if (z == nullptr) return;
  numZoiks -= 1;
  dedZoiks += 1;
  if (z->Age < 2000) dedInfants += 1;
  // A removed female can no longer wait for anyone.
  if (z == Fem) Fem = nullptr;
  if (z->next == z) {
    curr = first = last = nullptr;
  } else {
    z->prev->next = z->next;
    z->next->prev = z->prev;
    if (z == first) first = z->next;
    if (z == last) last = z->prev;
    curr = z->next;
  }
  delete z;
}

// ---- One step ----

int StepCurrent(ZoikList& list, TDC& dc) {
  Zoik* z = list.current();
  if (z == nullptr) return 0;
  const int result = z->Move(dc);
  if (result == 1) {
    // Each call blackens the tail pixel. The final segment stays linked for the destructor to
    // free, so the surplus call only repaints it.
    for (int i = z->Length() + 1; i > 0; --i) z->Segments.deltail(dc);
    list.delCurr();
  } else if (result == 2 && Fem != nullptr) {
    // The mother alone pays for the child. Fem is cleared only after add, since the child's
    // constructor still reads her genes and tail position.
    Fem->Energy -= 2000;
    list.add(dc, Fem, z);
    Fem = nullptr;
  }
  list.advance();
  return result;
}

// ---- The population file ----

namespace {

int BodyNumber(const TColor& c) { return c == red ? 0 : c == green ? 1 : 2; }
int AlleleNumber(int allele) { return allele == 0 ? 0 : allele == 1 ? 1 : 2; }
int NeckNumber(const TColor& c) {
  if (c == red) return 0;
  if (c == green) return 1;
  if (c == blue) return 2;
  if (c == magenta) return 3;
  if (c == cyan) return 4;
  return 5;
}
const TColor& BodyFromNumber(long long n) { return n == 0 ? red : n == 1 ? green : blue; }
const TColor& NeckFromNumber(long long n) {
  switch (n) {
    case 0: return red;
    case 1: return green;
    case 2: return blue;
    case 3: return magenta;
    case 4: return cyan;
    default: return yellow;
  }
}

void WriteZoik(std::ostream& out, Zoik& z) {
  auto triple = [&out](int shown, const int allele[2]) {
    out << shown << "\n" << allele[0] << "\n" << allele[1] << "\n";
  };
  out << z.Id << "\n";
  out << BodyNumber(z.BodyColour) << "\n"
      << AlleleNumber(z.ColourAllele[0]) << "\n"
      << AlleleNumber(z.ColourAllele[1]) << "\n";
  out << NeckNumber(z.NeckColour) << "\n";
  triple(z.Male, z.SexAllele);
  triple(z.MatingLevel, z.MatingLevelAllele);
  triple(z.SenseRange, z.SenseRangeAllele);
  triple(z.LikeLevel, z.LikeAllele);
  triple(z.AvoidLevel, z.AvoidAllele);
  triple(z.LeftTurnBound, z.LeftTurnAllele);
  triple(z.RightTurnBound, z.RightTurnAllele);
  out << z.Dir << "\n" << z.Energy << "\n" << z.Age << "\n";
  triple(z.DormancyDrop, z.DormancyDropAllele);
  triple(z.DormancyLevel, z.DormancyLevelAllele);
  // The number has to precede the points, so the ring is walked twice. Points go out from tail to
  // head, the order in which addhead can rebuild the body.
  int segments = 0;
  if (Segment* s = z.Segments.tail) {
    do {
      ++segments;
      s = s->headward;
    } while (s != z.Segments.tail);
  }
  out << segments;
  if (Segment* s = z.Segments.tail) {
    do {
      out << "\n" << s->p;
      s = s->headward;
    } while (s != z.Segments.tail);
  }
  out << "\n";
}

// Numbers beyond this size cannot come from the program; refusing them keeps every sum of
// the step far from overflow.
constexpr long long kLimit = 1000000;
// No body grows longer than 31 pixels; a record claiming more than this is damaged.
constexpr long long kMaxSegments = 100000;

// Damaged means the record was read to its end and only it is dropped; Broken means the place in
// the text is lost, so no later record can be found.
enum class Record { Ok, Damaged, Broken };

// Reads one number; `ok` goes false for a number outside +-kLimit (kept readable).
bool Number(std::istream& in, long long& value, bool& ok, long long limit = kLimit) {
  if (!(in >> value)) return false;
  if (value < -limit || value > limit) ok = false;
  return true;
}

bool Int(std::istream& in, int& value, bool& ok, long long limit = kLimit) {
  long long v = 0;
  if (!Number(in, v, ok, limit)) return false;
  // Once ok is false it stays so for the record: later values become 0, but reading goes on to
  // keep the stream in step.
  value = ok ? static_cast<int>(v) : 0;
  return true;
}

bool Triple(std::istream& in, int& shown, int allele[2], bool& ok) {
  return Int(in, shown, ok) && Int(in, allele[0], ok) && Int(in, allele[1], ok);
}

Record ReadZoik(std::istream& in, Zoik& z, std::vector<TPoint>& points) {
  bool ok = true;
  long long body = 0, a0 = 0, a1 = 0, neck = 0;
  if (!Int(in, z.Id, ok, 0x7fffffffLL) || !Number(in, body, ok) || !Number(in, a0, ok) || !Number(in, a1, ok) ||
      !Number(in, neck, ok))
    return Record::Broken;
  z.BodyColour = BodyFromNumber(body);
  z.ColourAllele[0] = BodyNumber(BodyFromNumber(a0));
  z.ColourAllele[1] = BodyNumber(BodyFromNumber(a1));
  z.NeckColour = NeckFromNumber(neck);
  if (!Triple(in, z.Male, z.SexAllele, ok) || !Triple(in, z.MatingLevel, z.MatingLevelAllele, ok) ||
      !Triple(in, z.SenseRange, z.SenseRangeAllele, ok) || !Triple(in, z.LikeLevel, z.LikeAllele, ok) ||
      !Triple(in, z.AvoidLevel, z.AvoidAllele, ok) || !Triple(in, z.LeftTurnBound, z.LeftTurnAllele, ok) ||
      !Triple(in, z.RightTurnBound, z.RightTurnAllele, ok) || !Int(in, z.Dir, ok) || !Int(in, z.Energy, ok) ||
      !Int(in, z.Age, ok) || !Triple(in, z.DormancyDrop, z.DormancyDropAllele, ok) ||
      !Triple(in, z.DormancyLevel, z.DormancyLevelAllele, ok))
    return Record::Broken;
  // A direction outside 0..3 is kept as it stands: the Zoikling's first step reports it in
  // "Zoik.dbg" and ends the program, and the file, not yet saved over, loses nothing.
  long long count = 0;
  bool countOk = true;
  // A count over the limit ends the reading, but a negative one such as -3 passes, skips the loop
  // and leaves the record Damaged for want of points.
  if (!Number(in, count, countOk, kMaxSegments) || !countOk) return Record::Broken;
  points.clear();
  for (long long i = 0; i < count; ++i) {
    TPoint p;
    if (!(in >> p)) return Record::Broken;
    // MaxX and MaxY must be set by now; at their initial 0 every point would land in the corner.
    p.x = std::clamp<LONG>(p.x, 0, MaxX);
    p.y = std::clamp<LONG>(p.y, 0, MaxY);
    points.push_back(p);
  }
  // Every Zoikling has a head.
  if (points.empty()) ok = false;
  return ok ? Record::Ok : Record::Damaged;
}

}  // namespace

void WritePopulation(std::ostream& out, ZoikList& list) {
  // delCurr lowers numZoiks during the loop, so the count is fixed beforehand.
  const int n = numZoiks;
  out << n << "\n" << nID << "\n";
  for (int i = 0; i < n && !list.empty(); ++i) {
    WriteZoik(out, *list.current());
    list.delCurr();
    out << "\n";
    // delCurr has already moved on, so a ring A B C D with A current is written as A, C, B, D.
    list.advance();
  }
}

int ReadPopulation(std::istream& in, ZoikList& list, TDC& dc) {
  long long count = 0, id = 0;
  bool ok = true;
  if (!Number(in, count, ok, 0x7fffffffLL) || !Number(in, id, ok, 0x7fffffffLL) || !ok) return 0;
  nID = static_cast<int>(id);
  int read = 0;
  std::vector<TPoint> points;
  for (long long i = 0; i < count; ++i) {
    auto z = std::make_unique<Zoik>();
    const Record result = ReadZoik(in, *z, points);
    if (result == Record::Broken) break;
    if (result == Record::Damaged) continue;
    // The file holds neither value, so a reloaded Zoikling starts awake and measures its dormancy
    // drop from its present energy.
    z->Dormant = 0;
    z->PeakEnergy = z->Energy;
    Zoik* added = z.release();
    list.adopt(added);
    for (const TPoint& p : points) added->Segments.addhead(p, dc, added->BodyColour, added->NeckColour);
    ++read;
  }
  return read;
}
