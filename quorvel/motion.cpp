// The first half of a biot's step: displacement, walls, contacts with other biots and their
// physical response, integration, friction, thrusters and the redraw decision; and placing new
// biots.

#include <algorithm>
#include <cmath>

#include "environment.h"
#include "isaac.h"

namespace {

constexpr float kSpeedLimit = 3.0f;
constexpr float kSpinLimit = 12.0f;
constexpr float kNudge = 0.05f;
constexpr float kWallMinSpeed = 0.1f;
constexpr double kNearEqual = 0.0001;
constexpr double kDegrees = Pi / 180;

inline int Trunc(double v) { return static_cast<int>(v); }
inline int Round(double v) { return static_cast<int>(v + 0.5); }

// A value that is not a number becomes 0, so that a broken velocity cannot reach an integer
// conversion.
inline float Clamp(double v, float limit) {
  if (std::isnan(v)) return 0;
  return static_cast<float>(std::clamp(v, double(-limit), double(limit)));
}

inline bool InRange(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// The whole-pixel move of one step and the turn that goes with it. The applied flag records
// whether box and position already contain dx and dy, so Apply and Undo take effect once however
// often they are called.
struct Displacement {
  int dx = 0, dy = 0, dTheta = 0;
  bool applied = false;
};

// Subtracts truncated positions instead of truncating the velocity, so slow movement adds up: with
// FracX 10.6 and VelX 0.5 dx is 11 - 10 = 1, from 10.2 it is 0. It has to run before StepBiot adds
// the velocity to FracX.
Displacement Compute(const Biot& b) {
  Displacement d;
  d.dx = Trunc(b.FracX + b.VelX) - Trunc(b.FracX);
  d.dy = Trunc(b.FracY + b.VelY) - Trunc(b.FracY);
  // The body turns in steps of 4 degrees.
  d.dTheta = 4 * (Trunc(b.Theta + b.Spin) / 4 - Trunc(b.Theta) / 4);
  return d;
}

void Shift(Biot& b, int dx, int dy) {
  b.BoxLeft += dx;
  b.BoxRight += dx;
  b.PosX += dx;
  b.BoxTop += dy;
  b.BoxBottom += dy;
  b.PosY += dy;
  BoxMoved(b);
}

void Apply(Biot& b, Displacement& d) {
  if (d.applied) return;
  Shift(b, d.dx, d.dy);
  d.applied = true;
}

// Undoing puts the biot back where it was before this step, however many contacts ask for it.
void Undo(Biot& b, Displacement& d) {
  if (!d.applied) return;
  Shift(b, -d.dx, -d.dy);
  d.applied = false;
}

// Moves again by the velocity as it is now; the turn of this step stays.
void Recompute(Biot& b, Displacement& d) {
  // The old dx and dy have to be undone before they are overwritten, because Undo subtracts
  // whatever d holds.
  Undo(b, d);
  const Displacement fresh = Compute(b);
  d.dx = fresh.dx;
  d.dy = fresh.dy;
  Apply(b, d);
}

void ClampVelocity(Biot& b) {
  b.VelX = Clamp(b.VelX, kSpeedLimit);
  b.VelY = Clamp(b.VelY, kSpeedLimit);
}

// Rule R: the velocity points back into the field on every side the box touches or passes.
void Reflect(const Biot& b, double& u, double& v) {
  const Environment* env = b.environment;
  if (!(std::fabs(u) <= 1000)) MessageBeep(0);
  // Y grows downwards, so a positive v leads away from the top. There v = -2 becomes 2 and v =
  // -0.02 becomes 0.1; a box reaching both top and bottom ends up with the bottom's sign, which is
  // set later.
  if (env->Top >= b.BoxTop) v = std::max(std::fabs(v), double(kWallMinSpeed));
  if (b.BoxBottom >= env->Bottom) v = std::min(-std::fabs(v), -double(kWallMinSpeed));
  if (env->Left >= b.BoxLeft) u = std::max(std::fabs(u), double(kWallMinSpeed));
  if (b.BoxRight >= env->Right) u = std::min(-std::fabs(u), -double(kWallMinSpeed));
}

// The radial remainder of a velocity of size s after its tangential part tau.
double Radial(double s, double tau) {
  // With speed 5 and tangential part 3 the remainder is 4. The two guards keep rounding from
  // leaving a tiny remainder or asking for the root of a negative number.
  return std::fabs(std::fabs(s) - std::fabs(tau)) < kNearEqual ? 0 : std::sqrt(std::max(0.0, s * s - tau * tau));
}

// Rule W: an impulse at a wall point keeps the radial part of the point's velocity, turns the
// tangential part into spin and sends the biot back into the field.
void WallImpulse(Biot& b, int x, int y) {
  const double rx = b.PosX - x, ry = b.PosY - y;
  const double rl = std::sqrt(rx * rx + ry * ry);
  // Spin is in degrees per step, so k is radians per step, and the lever times k is what the
  // turning adds to the velocity at the wall point.
  const double k = b.Spin * kDegrees;
  double ux = b.VelX, uy = b.VelY;
  if (rl > 0) {
    ux = b.VelX + ry * k;
    uy = b.VelY - rx * k;
  }
  // Worked case at the left wall: lever (4, 3), no spin, velocity (-2, 0). tau is 6 / 5 = 1.2, the
  // radial part sqrt(4 - 1.44) = 1.6, and the new velocity (1.28, 0.96), which points from the
  // wall point to the body's position; 1.2 becomes the spin.
  const double tau = rl > 0 ? (uy * rx - ux * ry) / rl : 0;
  if (tau != 0) {
    const double radial = Radial(std::sqrt(ux * ux + uy * uy), tau);
    ux = rx * radial / rl;
    uy = ry * radial / rl;
  }
  Reflect(b, ux, uy);
  b.VelX = Clamp(ux, kSpeedLimit);
  b.VelY = Clamp(uy, kSpeedLimit);
  b.Spin = Clamp(tau, kSpinLimit);
}

void Walls(Biot& b, Displacement& d) {
  Environment* env = b.environment;
  if (b.BoxLeft >= env->Left && b.BoxRight <= env->Right && b.BoxTop >= env->Top && b.BoxBottom <= env->Bottom) return;
  auto outside = [env](int x, int y) { return x < env->Left || x > env->Right || y < env->Top || y > env->Bottom; };
  const int segments = std::min(b.Segments, kSegmentSlots);
  for (int i = 0; i < segments; ++i) {
    if (b.CurLen[i] <= 0) continue;
    const int x1 = b.PosX + b.SegStart[i].x, y1 = b.PosY + b.SegStart[i].y;
    const int x2 = b.PosX + b.SegEnd[i].x, y2 = b.PosY + b.SegEnd[i].y;
    if (!outside(x1, y1) && !outside(x2, y2)) continue;
    LineRecord line;
    PrepareLine(line, x1, y1, x2, y2);
    int crossedWall = -1, x = 0, y = 0, lastX = 0, lastY = 0;
    bool haveLast = false;
    for (int w = kWallTop; w <= kWallRight; ++w) {
      const LineRecord& wall = env->Walls[w];
      int px = 0, py = 0;
      if (Intersect(line, wall, &px, &py)) {
        crossedWall = w;
        x = px;
        y = py;
        break;
      }
      // Lines that are not parallel leave their meeting point in px and py even when it lies
      // outside the segments. The last such point serves when the segment crosses no wall, as when
      // it lies wholly beyond one.
      const bool parallel = line.vertical ? wall.vertical : (!wall.vertical && line.slope == wall.slope);
      if (!parallel) {
        lastX = px;
        lastY = py;
        haveLast = true;
      }
    }
    if (crossedWall == kWallTop) {
      double u = b.VelX, v = b.VelY;
      Reflect(b, u, v);
      b.VelX = Clamp(u, kSpeedLimit);
      b.VelY = Clamp(v, kSpeedLimit);
    } else if (crossedWall >= 0) {
      WallImpulse(b, x, y);
    } else if (haveLast) {
      WallImpulse(b, lastX, lastY);
    }
    // Unlike Recompute this also takes a new dTheta, because the impulse may have changed the
    // spin.
    Undo(b, d);
    const Displacement fresh = Compute(b);
    d.dx = fresh.dx;
    d.dy = fresh.dy;
    d.dTheta = fresh.dTheta;
    Apply(b, d);
    return;
  }
}

struct PointVelocity {
  double rx, ry, rl, ux, uy;
};

PointVelocity AtPoint(const Biot& b, int x, int y) {
  PointVelocity p;
  p.rx = b.PosX - x;
  p.ry = b.PosY - y;
  p.rl = std::sqrt(p.rx * p.rx + p.ry * p.ry);
  const double k = b.Spin * kDegrees;
  p.ux = b.VelX;
  p.uy = b.VelY;
  if (p.rl > 0) {
    p.ux = b.VelX + p.ry * k;
    p.uy = b.VelY - p.rx * k;
  }
  return p;
}

void TakeCollisionVelocity(Biot& b, const PointVelocity& p, double vx, double vy) {
  const double tau = p.rl > 0 ? (vx * p.ry - vy * p.rx) / p.rl : 0;
  double nx = p.ux, ny = p.uy;
  if (tau != 0) {
    const double radial = Radial(std::sqrt(vx * vx + vy * vy), tau);
    nx = p.rx * radial / p.rl;
    ny = p.ry * radial / p.rl;
  }
  b.VelX = Clamp(nx, kSpeedLimit);
  b.VelY = Clamp(ny, kSpeedLimit);
  b.Spin = Clamp(tau, kSpinLimit);
}

// Rule C: an elastic collision of the two point velocities at the crossing point.
void Collide(Biot& self, Biot& other, int x, int y, int dx, int dy) {
  const double m1 = self.Mass, m2 = other.Mass, m = m1 + m2;
  if (!(m > 0)) return;  // two massless bodies exchange nothing
  // Both point velocities are read before either body changes. With equal masses m1 - m2 is 0, so
  // other takes p1's velocity and self takes p2's.
  const PointVelocity p1 = AtPoint(self, x, y), p2 = AtPoint(other, x, y);
  const double v1x = ((m1 - m2) * dx + 2 * m2 * p2.ux) / m;
  const double v1y = ((m1 - m2) * dy + 2 * m2 * p2.uy) / m;
  const double v2x = ((m2 - m1) * p2.ux + 2 * m1 * p1.ux) / m;
  const double v2y = ((m2 - m1) * p2.uy + 2 * m1 * p1.uy) / m;
  TakeCollisionVelocity(other, p2, v2x, v2y);
  TakeCollisionVelocity(self, p1, v1x, v1y);
}

// Called with -1 it finds an empty slot, as no biot has that identity.
int FindContact(const Biot& b, int id) {
  for (int s = 0; s < kContactSlots; ++s) {
    if (b.contacts[s].partner == id) return s;
  }
  return -1;
}

void Contacts(Biot& b, Displacement& d) {
  Environment* env = b.environment;
  int position = 0;
  // The position only moves up, so a slot is handled at most once per step, even though b's box
  // moves inside the loop.
  while (Biot* other = FindOverlapping(env, &b, &position)) {
    int x = 0, y = 0;
    const int n = SegmentContacts(b, *other, d.dx, d.dy, &x, &y);
    if (n <= 0) continue;
    const int known = FindContact(b, other->OwnId);
    Undo(b, d);
    ++env->Collisions;
    if (known >= 0) {
      ContactSlot& slot = b.contacts[known];
      slot.stamp = static_cast<std::uint16_t>(b.Age);
      ++slot.count;
      // A new contact starts at 0, so the second touch in a row only holds b at its old place and
      // the third begins to push.
      if (slot.count > 1) {
        // Touching again: push the two apart a little.
        const float nx = other->PosX > b.PosX ? -kNudge : other->PosX < b.PosX ? kNudge : 0.0f;
        const float ny = other->PosY > b.PosY ? -kNudge : other->PosY < b.PosY ? kNudge : 0.0f;
        b.VelX += nx;
        other->VelX -= nx;
        b.VelY += ny;
        other->VelY -= ny;
        Recompute(b, d);
      }
      continue;
    }
    const int mine = FindContact(b, -1);
    if (mine < 0) continue;
    b.contacts[mine] = {other->OwnId, 0, static_cast<std::uint16_t>(b.Age)};
    const int theirs = FindContact(*other, -1);
    if (theirs < 0) continue;
    other->contacts[theirs].partner = b.OwnId;
    other->contacts[theirs].count = 0;
    Collide(b, *other, x, y, d.dx, d.dy);
    Recompute(b, d);
  }
  // Partners not touched in this step are forgotten.
  for (auto& slot : b.contacts) {
    // Both sides are cut to 16 bits, so the comparison still works once Age passes 65535.
    if (slot.stamp != static_cast<std::uint16_t>(b.Age)) slot.partner = -1;
  }
}

// Rule T: the thrusters fire in turn, each arm in the phases its mask allows.
void Thrust(Biot& b) {
  const int i = b.ThrustIndex;
  if (i < 0 || i >= b.ThrustCount) {
    b.ThrustIndex = 0;
    // The phase walks through the bits 1, 2, 4 up to 128 and starts over at 1; 0 also leads to 1.
    // This step fires nothing.
    b.ThrustPhase = b.ThrustPhase >= 128 || b.ThrustPhase == 0 ? 1 : static_cast<std::uint8_t>(b.ThrustPhase << 1);
    return;
  }
  const ThrustRecord& t = b.Thrusters[i];
  if ((t.armMask & b.ThrustPhase) == 0) {
    ++b.ThrustIndex;
    b.LastThrustAge = b.Age;
    return;
  }
  // Waits until more than period steps have passed: with period 5 and LastThrustAge 100 the
  // thruster fires at Age 106.
  if (static_cast<std::uint32_t>(t.period) >= b.Age - b.LastThrustAge) return;
  // A segment below its full length gives no push but still uses up its turn.
  if (b.CurLen[t.segment] == b.FullLen[t.segment]) {
    b.VelX = Clamp(b.VelX + t.pushX, kSpeedLimit);
    b.VelY = Clamp(b.VelY + t.pushY, kSpeedLimit);
    b.Spin = Clamp(b.Spin + t.pushSpin, kSpinLimit);
  }
  ++b.ThrustIndex;
  b.LastThrustAge = b.Age;
}

void PaintAndMove(Biot& b) {
  PaintColourBitmap(b, b.RedrawMode);
  MoveOnScreen(b);
  PaintMaskBitmap(b);
}

}  // namespace

// For (0, 1) to (2, 5) the slope is 2 and the intercept 1. A line with equal x values, a single
// point included, has no slope and is marked vertical instead.
void PrepareLine(LineRecord& line, int x1, int y1, int x2, int y2) {
  line.x1 = x1;
  line.x2 = x2;
  line.y1 = y1;
  line.y2 = y2;
  line.vertical = x1 == x2;
  if (line.vertical) {
    line.slope = line.intercept = 0;
  } else {
    line.slope = static_cast<float>(double(y1 - y2) / (x1 - x2));
    line.intercept = static_cast<float>((double(x1) * y2 - double(x2) * y1) / (x1 - x2));
  }
}

// On false, x and y may still hold where the extended lines would meet, which Walls relies on.
bool Intersect(const LineRecord& a, const LineRecord& b, int* x, int* y) {
  // The first of b's ends inside a's range, else the first of a's ends inside b's range.
  auto pick = [](int a1, int a2, int b1, int b2, int* out) {
    for (int v : {b1, b2}) {
      if (InRange(v, a1, a2)) return *out = v, true;
    }
    for (int v : {a1, a2}) {
      if (InRange(v, b1, b2)) return *out = v, true;
    }
    return false;
  };
  if (a.vertical && b.vertical) {
    if (a.x1 != b.x1) return false;
    *x = a.x1;
    return pick(a.y1, a.y2, b.y1, b.y2, y);
  }
  if (a.vertical) {
    *x = a.x1;
    *y = Round(double(b.intercept) + double(b.slope) * *x);
    return InRange(*y, a.y1, a.y2) && InRange(*x, b.x1, b.x2);
  }
  if (b.vertical) {
    *x = b.x1;
    *y = Round(double(a.intercept) + double(a.slope) * *x);
    return InRange(*y, b.y1, b.y2) && InRange(*x, a.x1, a.x2);
  }
  if (a.slope != b.slope) {
    const double ds = double(a.slope) - double(b.slope);
    const double fx = (double(b.intercept) - a.intercept) / ds;
    const double fy = (double(b.intercept) * a.slope - double(a.intercept) * b.slope) / ds;
    // Lines that meet far beyond the field cannot meet inside both ranges.
    if (!(std::fabs(fx) < 1e9 && std::fabs(fy) < 1e9)) return false;
    *x = Round(fx);
    *y = Round(fy);
    return InRange(*x, a.x1, a.x2) && InRange(*x, b.x1, b.x2) && InRange(*y, a.y1, a.y2) && InRange(*y, b.y1, b.y2);
  }
  // Equal slopes with intercepts at most 0.5 apart count as the same line; a meeting then needs
  // the ranges to overlap in both x and y.
  if (std::fabs(double(a.intercept) - b.intercept) > 0.5) return false;
  const bool foundY = pick(a.y1, a.y2, b.y1, b.y2, y);
  const bool foundX = pick(a.x1, a.x2, b.x1, b.x2, x);
  return foundX && foundY;
}

// Besides counting, this passes each crossing pair of segments to TryMate, Fight and
// ColourReaction. The result leaves out crossings where Fight returns true, while x and y are
// written for every crossing, so the last one remains.
int SegmentContacts(Biot& self, Biot& other, int dx, int dy, int* x, int* y) {
  int count = 0;
  const int mine = std::min(self.Segments, kSegmentSlots);
  const int theirs = std::min(other.Segments, kSegmentSlots);
  for (int i = 0; i < mine; ++i) {
    if (self.CurLen[i] <= 0) continue;
    const int ax1 = self.PosX + self.SegStart[i].x, ay1 = self.PosY + self.SegStart[i].y;
    const int ax2 = self.PosX + self.SegEnd[i].x, ay2 = self.PosY + self.SegEnd[i].y;
    const int left = std::min(ax1, ax2), right = std::max(ax1, ax2);
    const int top = std::min(ay1, ay2), bottom = std::max(ay1, ay2);
    if (left > other.BoxRight || other.BoxLeft > right || top > other.BoxBottom || other.BoxTop > bottom) continue;
    LineRecord ahead;
    PrepareLine(ahead, ax1 + dx, ay1 + dy, ax2 + dx, ay2 + dy);
    // CurLen is tested again for each opposing segment, in case a fight has used this one up in
    // between.
    for (int k = 0; k < theirs && self.CurLen[i] > 0; ++k) {
      if (other.CurLen[k] <= 0) continue;
      const int bx1 = other.PosX + other.SegStart[k].x, by1 = other.PosY + other.SegStart[k].y;
      const int bx2 = other.PosX + other.SegEnd[k].x, by2 = other.PosY + other.SegEnd[k].y;
      if (left > std::max(bx1, bx2) || std::min(bx1, bx2) > right || top > std::max(by1, by2) ||
          std::min(by1, by2) > bottom) {
        continue;
      }
      LineRecord theirLine;
      PrepareLine(theirLine, bx1, by1, bx2, by2);
      int px = 0, py = 0;
      if (!Intersect(ahead, theirLine, &px, &py)) continue;
      TryMate(self, other, self.SegColour[i], other.SegColour[k]);
      if (!Fight(self, i, other, k)) ++count;
      ColourReaction(self, i, other.SegColour[k]);
      *x = px;
      *y = py;
    }
  }
  return count;
}

// Moves first, then lets walls and contacts correct velocity and move, and only then integrates
// and redraws. A false result makes RunFrame delete the biot.
bool StepBiot(Biot& b) {
  ++b.Age;
  Displacement d = Compute(b);
  Apply(b, d);
  Walls(b, d);
  Contacts(b, d);

  b.FracX += b.VelX;
  b.FracY += b.VelY;
  b.Theta += b.Spin;
  if (b.Theta >= 360) {
    b.Theta -= 360;
  } else if (b.Theta <= -360) {
    b.Theta += 360;
  }
  const float f = b.environment->friction;
  // Friction takes a share: at 0.005 a velocity of 2 becomes 1.99. Thrust comes after it, so a new
  // push is not damped until the next step.
  b.VelX -= b.VelX * f;
  b.VelY -= b.VelY * f;
  b.Spin -= b.Spin * f;
  Thrust(b);

  // Redraw: only what changed is drawn.
  if (d.dTheta == 0 && d.dx == 0 && d.dy == 0 && b.Segments >= b.MaxSegments && b.RedrawMode == -1 && b.LastPen == -1 &&
      !b.Dying) {
    return LiveOneStep(b);
  }
  // The old picture has to leave the screen before its bitmaps are deleted and the box is set for
  // the new angle.
  if (d.dTheta != 0) {
    EraseFromScreen(b);
    DeleteBitmaps(b);
    BuildBody(b, b.Stage);
    SetBox(b);
  }
  if (b.Segments < b.MaxSegments && (b.Age & 7) == 7) {
    b.Segments = std::min(b.Segments + 8, kSegmentSlots);
    PaintAndMove(b);
    b.RedrawMode = -1;
    RememberDrawnPosition(b);
  } else if (b.Dying) {
    b.Segments -= 2;
    // MaxSegments shrinks along, so that a fully grown biot does not fall under the growth test
    // above while dying.
    b.MaxSegments -= 2;
    if (b.Segments <= 0) {
      PlaySoundResource(b.environment, "slurp", false);
      if (d.dTheta == 0) EraseFromScreen(b);
      return false;
    }
    PaintAndMove(b);
    b.RedrawMode = -1;
    RememberDrawnPosition(b);
  } else if (d.dTheta == 0 && b.LastPen == b.RedrawMode) {
    b.RedrawMode = -1;
    MoveOnScreen(b);
    RememberDrawnPosition(b);
  } else {
    PaintAndMove(b);
    if (d.dTheta != 0) b.RedrawMode = -1;
    RememberDrawnPosition(b);
  }
  return LiveOneStep(b);
}

int PlaceRandomly(Biot& b) {
  Environment* env = b.environment;
  int met = 0;
  // If all 24 tries fail, the last place is kept although it overlaps.
  for (int t = 0; t < 24; ++t) {
    // A body wider or taller than the field still gets a place (at its edge).
    const std::uint32_t w = static_cast<std::uint32_t>(std::max(1, (env->Right - env->Left) - (b.MaxX - b.MinX)));
    // With a field from 0 to 800, MinX -20 and MaxX 30, w is 750 and PosX falls in 20 to 769, so
    // the body stays within 0 to 799.
    b.PosX = static_cast<int>(RandomNext() % w) - b.MinX;
    const std::uint32_t h = static_cast<std::uint32_t>(std::max(1, (env->Bottom - env->Top) - (b.MaxY - b.MinY)));
    b.PosY = static_cast<int>(RandomNext() % h) - b.MinY;
    SetBox(b);
    int position = 0;
    if (!FindOverlapping(env, &b, &position)) break;
    ++met;
  }
  if (met > 8) env->Collisions += 4;
  b.FracX = static_cast<float>(b.PosX);
  b.FracY = static_cast<float>(b.PosY);
  PaintColourBitmap(b, -1);
  PaintMaskBitmap(b);
  RememberDrawnPosition(b);
  return met;
}

int PlaceBeside(Biot& child, const Biot& parent) {
  static const int kDirections[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
  Environment* env = child.environment;
  const int start = static_cast<int>((RandomNext() & 7u) + 1) % 8;
  for (int t = 0; t < 8; ++t) {
    const int* dir = kDirections[(start + t) % 8];
    // BoxesOverlap counts touching edges, hence the extra pixel: a child with the parent's box of
    // 10 to 29 is shifted by 20, to 30 to 49.
    child.PosX = parent.PosX + (parent.BoxRight - parent.BoxLeft + 1) * dir[0];
    child.PosY = parent.PosY + (parent.BoxBottom - parent.BoxTop + 1) * dir[1];
    SetBox(child);
    if (child.BoxLeft < env->Left || child.BoxRight > env->Right || child.BoxTop < env->Top ||
        child.BoxBottom > env->Bottom) {
      continue;
    }
    int position = 0;
    if (FindOverlapping(env, &child, &position)) continue;
    // With the bit set the child leaves in the direction it was placed, at the parent's speed per
    // axis; an axis with direction 0 gets no velocity.
    if (parent.genome.body.b[4] & 1) {
      child.VelX = std::fabs(parent.VelX) * static_cast<float>(dir[0]);
      child.VelY = std::fabs(parent.VelY) * static_cast<float>(dir[1]);
    } else {
      child.VelX = parent.VelX;
      child.VelY = parent.VelY;
    }
    ClampVelocity(child);
    return 1;
  }
  env->Collisions += 4;
  return 0;
}
