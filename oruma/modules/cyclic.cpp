// The Cyclic module: a ring of objects swings around the screen centre on slowly drifting
// Lissajous-like paths, each leaving a trail of shapes. An eraser runs the same motion, with
// the pen and speeds recorded for every frame, a fixed number of frames later and paints the
// old trail over in black.

#include <cmath>
#include <cstdint>

#include "modules/modules.h"
#include "modules/shape_pen.h"
#include "runtime/saver.h"
#include "runtime/sound_link.h"
#include "win/crt.h"
#include "win/memory.h"
#include "win/system.h"

namespace {

constexpr int MaxObjects = 101;
constexpr int RingEntries = 300;  // also the trail length that is never erased
constexpr float ObjectSpread = 6.283184f;
constexpr float CopyTurn = 6.283f;

struct CyclicObject {
  std::int16_t x, y;
  std::int16_t px, py;  // the previous position
  float theta;
};

struct CyclicTrajectory {
  float a, b, c;
  // Kept so that PathOf need not recompute it; it has to be renewed whenever c changes.
  float d;  // sin c
  CyclicObject objects[MaxObjects];
};

// Everything one frame drew with, so that the eraser can replay it.
struct CyclicSnapshot {
  // A whole copy of the pen, with the size, angle and spin of that frame, because live controls
  // and pulsing can change them from one frame to the next.
  ShapePen pen;
  float speedA, speedB, speedC;
  std::int32_t symmetry;
};

ShapePen pen;
float speedA, speedB, speedC;
float pulsePhase, pulseSpeed;
bool pulsing;
std::int16_t symmetry;
std::int16_t objectCount;
// Larger values mean slower motion, as DrawPhaseSpeeds divides by it: a control value of 1 gives
// 50, a value of 50 gives 1.
std::int16_t spasticity;  // S = 51 - control value
std::int16_t trailFrames;
std::int16_t colour;
std::int16_t dir;
std::int16_t ringWrite;
std::int16_t ringRead;
std::int16_t eraserDelay;
int xVariant, yVariant;
int cx, cy;
float amplitude;
DWORD endTime;

HGLOBAL headHandle, tailHandle, ringHandle;
CyclicTrajectory* head;
CyclicTrajectory* tail;
CyclicSnapshot* ring;

// Both ends, 0 and 1, can occur.
float Unit() { return static_cast<float>(crt::rand()) / static_cast<float>(crt::RandMax); }

void DrawPhaseSpeeds() {
  // A stored range beyond the limits could make S 0 or less: the speeds would not be numbers.
  if (spasticity < 1) spasticity = 1;
  const auto s = static_cast<float>(spasticity);
  // The added 0.05 keeps a speed from becoming 0. With S = 1 speedA lies between about 0.017 and
  // 0.35, with S = 50 between about 0.0003 and 0.007.
  speedA = (Unit() + 0.05f) / (3.0f * s);
  speedB = (Unit() + 0.05f) / (5.0f * s);
  speedC = (Unit() + 0.05f) / (4.0f * s);
}

// The amplitude r and argument t of a path variant.
void PathOf(int variant, const CyclicTrajectory& T, float theta, float& r, float& t) {
  const float a = T.a, b = T.b, d = T.d;
  switch (variant) {
    case 1:
      r = std::sin(a) * amplitude;
      t = std::cos(b) * theta;
      break;
    case 2:
      r = std::sin(a) * amplitude;
      t = std::sin(a + b) * theta;
      break;
    case 3:
      r = std::sin(a + b) * amplitude;
      t = std::sin(b) * theta;
      break;
    case 4:
      r = std::sin(a + d) * amplitude;
      t = std::sin(b + d) * theta;
      break;
    case 5:
      r = std::sin(a) * amplitude;
      t = std::sin(std::cos(b) + d) * theta;
      break;
    case 6:
      r = std::sin(std::cos(a) + d) * amplitude;
      t = std::sin(a) * theta;
      break;
    case 7:
      r = std::sin(d) * amplitude;
      t = std::sin(std::sin(d) + d) * theta;
      break;
    // Takes variant 8, the last of the numbers 1 to 8 that CyclicStart draws.
    default:
      r = std::sin(b + d) * amplitude;
      t = std::sin(d) * theta;
      break;
  }
}

// Moves one trajectory by a frame. It depends only on the trajectory, the given speeds and values
// fixed for the run, so the tail repeats the head's path when fed the recorded speeds.
void Advance(CyclicTrajectory& T, float a, float b, float c) {
  float r, t;
  for (int i = 0; i < objectCount; ++i) {
    CyclicObject& o = T.objects[i];
    // The old x must be saved before it is replaced; Draw joins the old and the new position with
    // the pen's shape.
    o.px = o.x;
    PathOf(xVariant, T, o.theta, r, t);
    o.x = static_cast<std::int16_t>(cx + static_cast<int>(std::sin(t) * r));
  }
  for (int i = 0; i < objectCount; ++i) {
    CyclicObject& o = T.objects[i];
    o.py = o.y;
    PathOf(yVariant, T, o.theta, r, t);
    o.y = static_cast<std::int16_t>(cy + static_cast<int>(std::cos(t) * r));
  }
  // The phases move on only after both coordinates of all the objects are computed, so x and y of
  // a frame belong to the same phases.
  T.a += a;
  T.b += b;
  T.c += c;
  T.d = std::sin(T.c);
  // One shared drift of at most 0.01 per frame goes to every object, which leaves their angular
  // spacing as it was.
  const float e = 0.01f * std::sin(T.a + T.b);
  for (int i = 0; i < objectCount; ++i) T.objects[i].theta += e;
}

POINT Turned(int x, int y, float c, float s) {
  const auto u = static_cast<float>(x - cx);
  const auto v = static_cast<float>(y - cy);
  return {static_cast<int>(c * u + s * v) + cx, static_cast<int>(-s * u + c * v) + cy};
}

void Draw(const CyclicTrajectory& T, ShapePen& P, int k) {
  float phi = 0.0f;
  // The order matters to the picture: phi accumulates along this loop and later shapes cover
  // earlier ones, so the eraser has to go through it in the same way.
  for (int i = objectCount - 1; i >= 0; --i) {
    const CyclicObject& o = T.objects[i];
    // Counts of 1, 0 and below all draw each object once, unturned, which also keeps k from being
    // a zero divisor.
    if (k < 2) {
      DrawShapeLine(o.x, o.y, o.px, o.py, &P);
      continue;
    }
    // The copy angle runs on from object to object.
    for (int j = 0; j < k; ++j) {
      const float c = std::cos(phi), s = std::sin(phi);
      const POINT now = Turned(o.x, o.y, c, s);
      const POINT before = Turned(o.px, o.py, c, s);
      DrawShapeLine(now.x, now.y, before.x, before.y, &P);
      phi += CopyTurn / static_cast<float>(k);
    }
  }
  // The angle turns once per frame, not per shape. CyclicStep keeps the result in the live pen;
  // for the eraser it only alters a record that is already used up.
  P.angle += P.spin;
}

void Erase() {
  CyclicSnapshot& E = ring[ringRead];
  SelectShapeTools(&E.pen, RGB(0, 0, 0));
  // The tail is advanced before it is drawn, in the same order as the head in CyclicStep;
  // otherwise the black shapes would lie one frame behind the trail.
  Advance(*tail, E.speedA, E.speedB, E.speedC);
  Draw(*tail, E.pen, E.symmetry);
  ReleaseShapeTools(&E.pen);
  ringRead = static_cast<std::int16_t>((ringRead + 1) % RingEntries);
}

void Flush() {
  // At the full 300 frames erasing is off and ringRead does not move, so there is nothing to
  // replay.
  if (trailFrames >= RingEntries) return;
  while (ringRead != ringWrite) Erase();
}

void* Allocate(HGLOBAL& handle, SIZE_T bytes) {
  handle = GlobalAlloc(GHND, bytes);
  return handle != nullptr ? GlobalLock(handle) : nullptr;
}

void Free(HGLOBAL& handle) {
  if (handle == nullptr) return;
  GlobalUnlock(handle);
  GlobalFree(handle);
  // Clearing the handle makes a second Free a no-op.
  handle = nullptr;
}

bool Allocated() { return head != nullptr && tail != nullptr && ring != nullptr; }

}  // namespace

int CyclicStep(ModuleRecord* self) {
  if (!Allocated()) return 0;
  if (pulsing) {
    pulsePhase += pulseSpeed;
    // The size swings between 70 and 140, as the absolute sine adds 0 to 70 to the base of 70.
    pen.size = std::fabs(std::sin(pulsePhase) * 70.0f) + 70.0f;
  }
  if (ControlIsLive(self->source[1])) {
    spasticity = static_cast<std::int16_t>(51 - LiveValue(self, 1));
    // While this control is live, new random speeds are drawn every frame; the ring keeps them so
    // the tail can follow.
    DrawPhaseSpeeds();
  }
  // Placed after the pulsing so that a live size overrides it.
  if (ControlIsLive(self->source[3])) pen.size = LiveLevel(self, 3);
  if (ControlIsLive(self->source[4])) symmetry = static_cast<std::int16_t>(LiveValue(self, 4));
  if (ControlIsLive(self->source[5])) pen.spin = LiveLevel(self, 5) * 0.007f;

  colour = static_cast<std::int16_t>(colour + dir);
  if (colour == 235 || colour == 0) dir = static_cast<std::int16_t>(-dir);

  // The snapshot must precede the drawing, because Draw advances pen.angle and the eraser needs
  // the angle this frame started with.
  ring[ringWrite] = {pen, speedA, speedB, speedC, symmetry};

  SelectShapeTools(&pen, PALETTEINDEX(static_cast<WORD>(colour)));
  Advance(*head, speedA, speedB, speedC);
  Draw(*head, pen, symmetry);
  ReleaseShapeTools(&pen);

  // With 60 trail frames, frame 61 is the first to erase, and it removes frame 1. With 0 a frame
  // is erased as soon as it is drawn, from the entry written above.
  if (trailFrames < RingEntries && eraserDelay >= trailFrames)
    Erase();
  else
    ++eraserDelay;
  ringWrite = static_cast<std::int16_t>((ringWrite + 1) % RingEntries);

  if (GetTickCount() > endTime) {
    // Erasing comes first, since CyclicStart resets the tail and draws new path variants.
    Flush();
    CyclicStart(self);
  }
  return 0;
}

int CyclicPrepare(ModuleRecord*) { return 0; }

int CyclicCreate(ModuleRecord*) {
  head = static_cast<CyclicTrajectory*>(Allocate(headHandle, sizeof(CyclicTrajectory)));
  tail = static_cast<CyclicTrajectory*>(Allocate(tailHandle, sizeof(CyclicTrajectory)));
  ring = static_cast<CyclicSnapshot*>(Allocate(ringHandle, RingEntries * sizeof(CyclicSnapshot)));
  if (!Allocated()) OutputDebugStringA("Could not allocate buffers");
  return 0;
}

int CyclicStart(ModuleRecord* self) {
  if (!Allocated()) return 0;
  RandomizeControls(self);
  UpdateLinkedControls(self);

  // The trajectories hold 101 objects; a stored range may reach beyond the limits.
  const int n = self->value[0];
  objectCount = static_cast<std::int16_t>(n < 0 ? 0 : (n > MaxObjects ? MaxObjects : n));
  spasticity = static_cast<std::int16_t>(51 - self->value[1]);
  const int frames = 3 * self->value[2];
  trailFrames = static_cast<std::int16_t>(frames < 0 ? 0 : (frames > RingEntries ? RingEntries : frames));
  const int diameter = self->value[3];
  symmetry = static_cast<std::int16_t>(self->value[4]);
  const float spin = static_cast<float>(self->value[5]) * 0.007f;

  // A diameter of 0 selects the pulsing size instead of a fixed one.
  pulsing = diameter == 0;
  pulsePhase = 0.0f;
  const float r = Unit();
  // The divisor is 5 to 9, so the phase moves by at most 0.2 per frame.
  pulseSpeed = r / static_cast<float>(crt::rand() % 5 + 5);

  InitShapePen(&pen, self->dc, self->value[6], self->value[7],
               static_cast<std::uint32_t>(static_cast<int>(static_cast<float>(self->value[1]) * 0.2f) + 1), diameter,
               spin);

  // The span must be at least 1 for the remainder below, and spasticity is not clamped until
  // DrawPhaseSpeeds. With S = 50 a run lasts 20 to 519 seconds.
  const int runSpan = 10 * spasticity > 0 ? 10 * spasticity : 1;
  endTime = GetTickCount() + static_cast<DWORD>(crt::rand() % runSpan + 20) * 1000;
  DrawPhaseSpeeds();

  cx = self->width / 2;
  cy = self->height / 2;
  xVariant = (crt::rand() & 7) + 1;
  yVariant = (crt::rand() & 7) + 1;
  // Half the width serves both axes, so on a wide screen the paths can pass the top and bottom
  // edges.
  amplitude = static_cast<float>(cx);
  eraserDelay = 0;

  // Both trajectories get the same start and the same first Advance; any difference here would
  // leave parts of the trail unerased.
  for (CyclicTrajectory* T : {head, tail}) {
    T->a = T->b = T->c = 0.0f;
    T->d = std::sin(0.0f);
    float theta = 0.0f;
    for (int i = objectCount - 1; i >= 0; --i) {
      T->objects[i] = {static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy), 0, 0, theta};
      // Spreads the objects over about a full turn: ten of them lie 0.628 apart. With no objects
      // the loop is skipped, and so is the division.
      theta += ObjectSpread / static_cast<float>(objectCount);
    }
    Advance(*T, speedA, speedB, speedC);
  }

  // Both positions start at the same entry, so the ring is empty; a full-length trail starts at 0
  // because 300 is not a valid index.
  ringWrite = ringRead = static_cast<std::int16_t>(trailFrames < RingEntries ? trailFrames : 0);
  dir = 1;
  colour = 0;
  return 0;
}

int CyclicDestroy(ModuleRecord*) {
  // The flush uses all three buffers, so it has to come before they are freed.
  if (Allocated() && Running) Flush();
  Free(headHandle);
  Free(tailHandle);
  Free(ringHandle);
  head = tail = nullptr;
  ring = nullptr;
  return 0;
}
