#pragma once
// The biot: its genome (ten ring genes and the body genes), the body built from it and the
// state of its step.

#include <cstdint>

#include "win/gdi.h"

struct Environment;

// Segment colours.
enum : int { kGreen = 0, kBlue = 1, kRed = 2, kCyan = 3, kWhite = 4 };
inline constexpr int kColours = 5;
inline constexpr int kRings = 10;
inline constexpr int kArms = 8;
inline constexpr int kSegmentSlots = kRings * kArms;  // slot h = 8 x ring + arm
inline constexpr int kContactSlots = 5;
inline constexpr int kMaxStage = 20;
inline constexpr int EnergyPerLength = 1600;
inline constexpr double Pi = 3.1415926536;

struct SegmentGene {
  std::int8_t dx;
  std::int8_t dy;
  std::uint8_t period;      // a cyan segment of this ring fires at most every period + 1 steps
  std::uint8_t flags;       // bit 0: the ring exists
  std::uint8_t colours[5];  // colour of a segment of this ring in colour slot 0..4
};

// b[0]..b[10] are the body genes b0..b10.
struct BodyGenes {
  std::uint8_t b[11];
  std::int16_t angle;
  std::uint8_t armMask[kArms];
};

struct Genome {
  SegmentGene seg[kRings];
  BodyGenes body;
};

struct ThrustRecord {
  std::uint8_t period;
  std::uint8_t segment;
  std::uint8_t armMask;
  double pushX, pushY, pushSpin;
};

struct ContactSlot {
  std::int32_t partner;  // OwnId, -1 = empty
  std::uint16_t count;
  std::uint16_t stamp;
};

struct Point {
  int x, y;
};

struct Biot {
  explicit Biot(Environment* env);
  ~Biot();
  Biot(const Biot&) = delete;
  Biot& operator=(const Biot&) = delete;

  int BoxLeft = 0, BoxRight = 0, BoxBottom = 0, BoxTop = 0;
  int SlotIndex = -1;  // its slot in the environment, -1 while it has none
  int RedrawMode = -2;
  std::uint32_t Age = 0;
  int Dying = 0;
  int Energy = 0;
  int Capacity = 0;
  ContactSlot contacts[kContactSlots];
  int ParentId = 0;
  int OwnId = 0;
  Environment* environment;
  Genome genome{};
  Genome MateGenome{};
  int PosX = 0, PosY = 0;
  Point SegStart[kSegmentSlots]{};
  Point SegEnd[kSegmentSlots]{};
  std::int16_t SegColour[kSegmentSlots]{};
  std::int16_t CurLen[kSegmentSlots]{};
  std::int16_t FullLen[kSegmentSlots]{};
  std::uint8_t Slot[kSegmentSlots]{};
  float FracX = 0, FracY = 0, Spin = 0, Theta = 0, Mass = 0, VelX = 0, VelY = 0;
  ThrustRecord Thrusters[kSegmentSlots]{};
  std::uint32_t LastThrustAge = 0;
  int ThrustIndex = 0, ThrustCount = 0;
  std::uint8_t ThrustPhase = 1;
  int ThrustTotal = 0;
  int Regenerating = 0;
  int Mated = 0;
  int MinY = 0, MaxY = 0, MinX = 0, MaxX = 0;
  int Stage = 1;
  int LastPen = 11;
  int DrawnLeft = 0, DrawnTop = 0;
  int MaxSegments = 1;
  int Segments = 8;
  int LossSum = 0, GainSum = 0;
  int TotalLength = 0;
  int LengthByColour[kColours]{};
  int AdultEnergy = 0;
  int GrowthThreshold = 0;
  HBITMAP ColourBitmap = nullptr;
  HBITMAP MaskBitmap = nullptr;
};

// ---- Genome and body (genome.cpp, body.cpp) ----
void RandomizeSegmentGene(SegmentGene& g);
void MutateSegmentGene(SegmentGene& g, int chance);
void RandomizeBodyGenes(BodyGenes& g);
void MutateBodyGenes(BodyGenes& g, int chance);
void CrossBodyGenes(BodyGenes& g, const BodyGenes& mate);

struct Vector {
  double x, y;
};
Vector SegmentVector(int dx, int dy, int rotation, int stage, double* length);
int BuildBody(Biot& b, int stage);
void Develop(Biot& b, bool keepEnergy);
void RandomizeBiot(Biot& b);
void InheritFrom(Biot& b, const Biot& parent);
void ResetStepState(Biot& b);
void ChangeSlot(Biot& b, int h, int slot);
void SetBox(Biot& b);    // the box from the position and the extents
void BoxMoved(Biot& b);  // the box changed: the environment's contact grid follows it
extern const double GrowthDivisor[kMaxStage + 1];

// ---- Step: motion, walls and contacts (motion.cpp) ----
struct LineRecord {
  int x1, x2, y1, y2;
  float slope, intercept;
  int vertical;
};
void PrepareLine(LineRecord& line, int x1, int y1, int x2, int y2);
bool Intersect(const LineRecord& a, const LineRecord& b, int* x, int* y);
bool StepBiot(Biot& b);
int SegmentContacts(Biot& self, Biot& other, int dx, int dy, int* x, int* y);
int PlaceRandomly(Biot& b);
int PlaceBeside(Biot& child, const Biot& parent);

// ---- Metabolism, fights, mating (life.cpp) ----
bool LiveOneStep(Biot& b);
void TryMate(Biot& self, Biot& other, int a, int c);
void ReceiveMate(Biot& b, const Biot& partner);
bool Fight(Biot& self, int i, Biot& other, int k);
void ColourReaction(Biot& self, int i, int colour);
int Reach(const Biot& b, int h, int c);
struct ExchangeResult {
  int energy;
  int length;
};
ExchangeResult Exchange(const Biot& self, int h, const Biot& them, int k);
bool Damage(Biot& b, int h, int len);

// ---- Drawing (render.cpp) ----
void PaintColourBitmap(Biot& b, int pen);
void PaintMaskBitmap(Biot& b);
void MoveOnScreen(Biot& b);
void EraseFromScreen(Biot& b);
void DrawOnScreen(Biot& b);
void RememberDrawnPosition(Biot& b);
void DeleteBitmaps(Biot& b);
