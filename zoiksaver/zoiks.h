#pragma once
// Zoiklings: one-pixel-wide worms that crawl over the desktop picture, taste the pixels
// around their heads, eat, grow, fall dormant and breed. The body is a ring of segments; the
// genes come in pairs of alleles.

#include <cstdint>

#include "owl/color.h"
#include "owl/dc.h"
#include "owl/point.h"

// The run-time generator: (a pseudo-random number) mod n, 0 when n is 0.
int random(int n);
// Seeds it from SAVERS_SEED when set, else from the time of day.
void randomize();

struct Segment {
  Segment* tailward;  // link toward the tail
  Segment* headward;  // link toward the head
  TPoint p;
};

// The body: a ring (the head's link toward the head is the tail, the tail's link toward the
// tail is the head).
class SegmentList {
 public:
  SegmentList() = default;
  SegmentList(const SegmentList&) = delete;
  SegmentList& operator=(const SegmentList&) = delete;
  // Frees the segments without drawing.
  ~SegmentList();

  void addhead(const TPoint& p, TDC& dc, const TColor& body, const TColor& neck);
  void deltail(TDC& dc);
  TPoint NeckPix() const { return head->tailward->p; }
  Segment* tailette() const { return tail->headward; }
  int x() const { return head->p.x; }
  int y() const { return head->p.y; }

  int count = 0;
  Segment* tail = nullptr;
  Segment* head = nullptr;
};

class ZoikBase {
 public:
  int Length() const { return Segments.count; }

  SegmentList Segments;
  int Dir = 0;  // 0 up, 1 right, 2 down, 3 left
};

class Zoik : public ZoikBase {
 public:
  // A random Zoikling somewhere on the screen.
  explicit Zoik(TDC& dc);
  // A child of the two, born at the mother's tail.
  Zoik(TDC& dc, Zoik* mother, Zoik* father);
  // An empty one, filled from the population file.
  Zoik();
  Zoik(const Zoik&) = delete;
  Zoik& operator=(const Zoik&) = delete;
  virtual ~Zoik() = default;

  // One step: 0 alive, 1 died, 2 mates with Fem.
  virtual int Move(TDC& dc);
  virtual int Turnaround() { return 1; }

  TColor Color() const { return BodyColour; }
  int Taste(const TColor& c) const;

  // The ring of the population (see ZoikList).
  Zoik* next = nullptr;
  Zoik* prev = nullptr;

  int Id = 0;
  int Energy = 0;
  std::int32_t Age = 0;
  int Dormant = 0;
  int PeakEnergy = 0;
  int DormancyDrop = 0, DormancyDropAllele[2] = {0, 0};
  int DormancyLevel = 0, DormancyLevelAllele[2] = {0, 0};
  int Male = 0, SexAllele[2] = {0, 0};
  int MatingLevel = 0, MatingLevelAllele[2] = {0, 0};
  int SenseRange = 0, SenseRangeAllele[2] = {0, 0};
  TColor BodyColour, NeckColour;
  int ColourAllele[2] = {0, 0};  // 0 red, 1 green, 2 blue
  int LikeLevel = 0, LikeAllele[2] = {0, 0};
  int AvoidLevel = 0, AvoidAllele[2] = {0, 0};
  int LeftTurnBound = 0, LeftTurnAllele[2] = {0, 0};
  int RightTurnBound = 0, RightTurnAllele[2] = {0, 0};

  // Shows the colours of the two colour alleles (dominance table) and the neck.
  void ExpressColour();
};

extern const TColor red, green, blue, cyan, magenta, yellow, black;

// Screen width and height minus 1.
extern int MaxX, MaxY;
extern int nID;
// The one ready female, or none.
extern Zoik* Fem;
extern int numDormant;
extern int oldZoiks;

// A direction outside 0..3 was met: "Zoik.dbg" gets the report and the program ends with
// exit code 1 (2 when the report cannot be written).
[[noreturn]] void DirError(int dir);
