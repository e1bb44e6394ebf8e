// The Bezier module: control points bounce around the screen and the cubic curves through them
// are drawn with a wide pen, in k copies turned about the centre. A second set of points,
// moved with the recorded symmetry and speed a fixed number of steps later, redraws the old
// curves in black, so the curves leave a trail of fixed length.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "modules/modules.h"
#include "runtime/saver.h"
#include "runtime/sound_link.h"
#include "win/crt.h"
#include "win/memory.h"
#include "win/system.h"

namespace {

constexpr int MaxBeziers = 20;
// Room for the largest pointCount: 20 beziers give 44 points. BezierStart clamps the count so that
// the arrays and the buffer in Draw are not overrun.
constexpr int MaxPoints = 2 * MaxBeziers + 4;
constexpr int RingEntries = 300;  // also the trail length that is never erased
constexpr float FullTurn = 6.2832f;

struct BezierPoint {
  std::int32_t x, y;
};
// Each component is 1 or -1, a direction only; the distance comes from the speed in BezierMotion.
struct BezierVelocity {
  std::int32_t dx, dy;
};
// What a step moved and drew with; the eraser replays each step with its own record.
struct BezierMotion {
  std::uint16_t symmetry;
  std::uint16_t speed;
  float angleStep;
};

// Head and tail start equal and go through the same Move with the same records, so the tail
// retraces the head's path exactly, only later.
BezierPoint headPoints[MaxPoints];
BezierPoint tailPoints[MaxPoints];
BezierVelocity headVelocities[MaxPoints];
BezierVelocity tailVelocities[MaxPoints];
HGLOBAL ringHandle = nullptr;
BezierMotion* ring = nullptr;
// The motion for the next step. Live controls alter it in place, and BezierStep copies it into the
// ring.
BezierMotion current;

int beziers;
int pointCount;
std::int16_t trail;
std::int16_t penWidth;
std::int16_t cx, cy;
std::int16_t xMin, xMax, yMin, yMax;
int colour;
int dir;
// Write and read positions chase each other round the ring. Equal positions between steps mean
// that no drawn step is left to erase.
int ringWrite;
int ringRead;
int eraserDelay;
DWORD endTime;

// Fewer than one copy draws nothing.
std::uint16_t Symmetry(int k) { return static_cast<std::uint16_t>(k < 0 ? 0 : k); }

// Four copies give steps of 1.5708. A count of 0 gives 0 instead of a division by zero.
float AngleStep(int k) { return k > 0 ? FullTurn / static_cast<float>(k) : 0.0f; }

// Each axis is handled separately. A move that would leave the range is not made; the point waits
// one step with its direction reversed. With xMax 700, speed 5 and x 697, the target 702 is
// refused, and the next step goes to 692. The bounds must stay fixed while a trail is on screen,
// or the tail would bounce elsewhere than the head did.
void Move(BezierPoint* points, BezierVelocity* velocities, const BezierMotion& motion) {
  for (int i = 0; i < pointCount; ++i) {
    BezierPoint& p = points[i];
    BezierVelocity& v = velocities[i];
    const int x = motion.speed * v.dx + p.x;
    if (x >= xMin && x < xMax)
      p.x = x;
    else
      v.dx = -v.dx;
    const int y = motion.speed * v.dy + p.y;
    if (y >= yMin && y < yMax)
      p.y = y;
    else
      v.dy = -v.dy;
  }
}

// Curve c runs through points 2c .. 2c + 3, so neighbouring curves share two points.
void DrawCurves(HDC dc, const POINT* points) {
  const int curves = beziers > 1 ? (beziers + 1) / 2 : 1;
  for (int c = 0; c < curves; ++c) PolyBezier(dc, points + 2 * c, 4);
}

void Draw(HDC dc, const BezierPoint* points, const BezierMotion& motion) {
  POINT turned[MaxPoints];
  // A single copy is drawn from the integer positions directly, with no rotation and no rounding.
  if (motion.symmetry == 1) {
    for (int i = 0; i < pointCount; ++i) turned[i] = {points[i].x, points[i].y};
    DrawCurves(dc, turned);
    return;
  }
  for (int j = 0; j < motion.symmetry; ++j) {
    const float phi = static_cast<float>(j) * motion.angleStep;
    const float c = std::cos(phi), s = std::sin(phi);
    for (int i = 0; i < pointCount; ++i) {
      const auto u = static_cast<float>(points[i].x - cx);
      const auto v = static_cast<float>(points[i].y - cy);
      // The conversion cuts fractions off. Head and tail run the same arithmetic on the same
      // values, so the black curves land on the pixels of the coloured ones.
      turned[i] = {static_cast<int>(u * c + v * s) + cx, static_cast<int>(-u * s + v * c) + cy};
    }
    DrawCurves(dc, turned);
  }
}

void MoveAndDraw(ModuleRecord* self, BezierPoint* points, BezierVelocity* velocities, const BezierMotion& motion,
                 COLORREF penColour) {
  HPEN pen = CreatePen(PS_SOLID, penWidth, penColour);
  SelectObject(self->dc, pen);
  Move(points, velocities, motion);
  Draw(self->dc, points, motion);
  // A pen cannot be deleted properly while it is selected, so a stock pen takes its place first.
  SelectObject(self->dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

void Erase(ModuleRecord* self) {
  MoveAndDraw(self, tailPoints, tailVelocities, ring[ringRead], RGB(0, 0, 0));
  ringRead = (ringRead + 1) % RingEntries;
}

void Flush(ModuleRecord* self) {
  // With the trail at its maximum nothing is ever erased and ringRead stands still, so the records
  // must not be replayed.
  if (trail >= RingEntries) return;
  while (ringRead != ringWrite) Erase(self);
}

}  // namespace

int BezierStep(ModuleRecord* self) {
  if (ring == nullptr) return 0;
  colour += dir;
  // The colour runs 0 to 235 and back in steps of one; the equality tests rely on that step size.
  if (colour == 235 || colour == 0) dir = -dir;

  if (ControlIsLive(self->source[1])) {
    const int k = LiveValue(self, 1);
    current.symmetry = Symmetry(k);
    current.angleStep = AngleStep(k);
  }
  if (ControlIsLive(self->source[4])) {
    current.speed = static_cast<std::uint16_t>(LiveValue(self, 4));
  }
  // The record must be stored before the erasing below: with a trail of 0 the same step erases
  // what it has just drawn, from this very entry.
  ring[ringWrite] = current;

  MoveAndDraw(self, headPoints, headVelocities, current, PALETTEINDEX(static_cast<WORD>(colour)));

  // With a trail of 30, the first 30 steps only count. Step 31 draws and then erases step 1, so 30
  // steps stay visible from then on.
  if (trail < RingEntries && eraserDelay >= trail)
    Erase(self);
  else
    ++eraserDelay;
  ringWrite = (ringWrite + 1) % RingEntries;

  if (GetTickCount() > endTime) {
    // The old trail has to go before BezierStart, which replaces the tail points, pen width and
    // bounds needed to erase it.
    Flush(self);
    BezierStart(self);
  }
  return 0;
}

int BezierPrepare(ModuleRecord*) { return 0; }

int BezierCreate(ModuleRecord*) {
  ringHandle = GlobalAlloc(GHND, RingEntries * sizeof(BezierMotion));
  // GHND memory is movable and zeroed, so it must be locked to get a pointer. A failure still
  // returns 0; the other functions recognise it by the null ring.
  ring = ringHandle != nullptr ? static_cast<BezierMotion*>(GlobalLock(ringHandle)) : nullptr;
  if (ring == nullptr) OutputDebugStringA("Could not allocate buffers");
  return 0;
}

int BezierStart(ModuleRecord* self) {
  if (ring == nullptr) return 0;
  RandomizeControls(self);
  UpdateLinkedControls(self);

  // The point arrays hold 20 curves' points; a stored range may reach beyond the limits.
  beziers = self->value[0] < 1 ? 1 : (self->value[0] > MaxBeziers ? MaxBeziers : self->value[0]);
  current.symmetry = Symmetry(self->value[1]);
  const int trailSteps = 3 * self->value[2];
  // A control value of 10 gives 30 steps. Values of 100 and above reach 300, which switches the
  // erasing off.
  trail = static_cast<std::int16_t>(trailSteps < 0 ? 0 : (trailSteps > RingEntries ? RingEntries : trailSteps));
  penWidth = static_cast<std::int16_t>(self->value[3] < 0 ? 0 : self->value[3]);
  current.speed = static_cast<std::uint16_t>(self->value[4]);
  endTime = GetTickCount() + static_cast<DWORD>(self->value[5]) * 1000;
  pointCount = 2 * beziers + 4;
  eraserDelay = 0;
  current.angleStep = AngleStep(current.symmetry);
  // The result is dropped, but the call advances the generator, so removing it would change all
  // the random numbers that follow.
  crt::rand();
  cx = static_cast<std::int16_t>(self->width >> 1);
  cy = static_cast<std::int16_t>(self->height >> 1);
  // The range reaches beyond the screen by the pen width plus 40, so points can leave the view
  // before they turn: a pen of 10 gives -50.
  xMin = static_cast<std::int16_t>(-(penWidth + 40));
  xMax = static_cast<std::int16_t>(self->width + penWidth + 40);
  yMin = static_cast<std::int16_t>(-(penWidth + 40));
  yMax = static_cast<std::int16_t>(self->height + penWidth + 40);

  for (int i = 0; i < pointCount; ++i) {
    // A width of 640 gives 5 to 635. The absolute value plus one keeps the divisor at 1 or more,
    // even on a tiny surface.
    headPoints[i].x = crt::rand() % (std::abs(self->width - 10) + 1) + 5;
    headPoints[i].y = crt::rand() % (std::abs(self->height - 10) + 1) + 5;
    headVelocities[i].dx = (crt::rand() & 1) != 0 ? -1 : 1;
    headVelocities[i].dy = (crt::rand() & 1) != 0 ? -1 : 1;
  }
  for (int i = 0; i < pointCount; ++i) {
    tailPoints[i] = headPoints[i];
    tailVelocities[i] = headVelocities[i];
  }

  ringWrite = ringRead = trail < RingEntries ? trail : 0;
  dir = 1;
  colour = 0;
  return 0;
}

int BezierDestroy(ModuleRecord* self) {
  if (ring != nullptr && Running) Flush(self);
  // The handle is tested apart from the pointer, since the allocation can succeed and the lock
  // still fail.
  if (ringHandle != nullptr) {
    GlobalUnlock(ringHandle);
    GlobalFree(ringHandle);
  }
  ringHandle = nullptr;
  ring = nullptr;
  return 0;
}
