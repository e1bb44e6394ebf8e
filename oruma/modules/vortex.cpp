// The Vortex module: N points on a circle around the screen centre whose radius shrinks every
// step while the points turn together by an angle that swings with the radius. Each step fills
// the band between the previous and the current circle with N quadrilaterals, so a twisted
// funnel of colour bands is painted from the corners into the centre, one ring a frame.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "modules/live_control.h"
#include "modules/modules.h"
#include "win/crt.h"
#include "win/system.h"

namespace {

constexpr int MaxPoints = 100;

struct Point {
  std::int16_t x, y;
  std::int16_t previousX, previousY;
  std::uint16_t colour;
  std::uint16_t unused;
  float angle;
};

Point Points[MaxPoints];
int PointCount;
float Period;
float Amplitude;
float Collapse;
float Radius;
int Type;
std::int16_t CentreX, CentreY;
std::uint16_t ColourOffset;
DWORD HoldMilliseconds;
DWORD NextTime;

float Random01() { return static_cast<float>(crt::rand()) / 32767.0f; }

float PeriodOf(int spasticity) { return (Random01() + 3.0f) * static_cast<float>(301 - spasticity); }

void Advance() {
  for (int i = 0; i < PointCount; ++i) {
    Point& p = Points[i];
    p.previousX = p.x;
    p.previousY = p.y;
    p.x = static_cast<std::int16_t>(CentreX + static_cast<int>(std::sin(p.angle) * Radius));
    p.y = static_cast<std::int16_t>(CentreY + static_cast<int>(std::cos(p.angle) * Radius));
  }
  Radius -= Collapse;
  float turn = std::sin(Radius / Period) * Amplitude;
  if (!std::isfinite(turn)) turn = 0;  // a period of 0 from a damaged set: no turn, not NaN positions
  for (int i = 0; i < PointCount; ++i) Points[i].angle += turn;
}

void Draw(HDC dc) {
  SelectObject(dc, GetStockObject(NULL_PEN));
  for (int i = 0; i < PointCount; ++i) {
    const Point& a = Points[i];
    const Point& b = Points[(i + 1) % PointCount];
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(static_cast<WORD>((a.colour + ColourOffset) % 236)));
    SelectObject(dc, brush);
    const POINT quad[4] = {{a.x, a.y}, {b.x, b.y}, {b.previousX, b.previousY}, {a.previousX, a.previousY}};
    Polygon(dc, quad, 4);
    SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    DeleteObject(brush);
  }
  ++ColourOffset;
}

// The colour of point i; the type changes the odd-numbered points.
int PointColour(int i) {
  if ((i & 1) == 0) return i;
  switch (Type) {
    case 1: return PointCount - i;
    case 2: return i + 20;
    case 3: return i * i;
    case 4: return i >> 1;
    case 5: return 2 * i;
    default: return i;
  }
}

}  // namespace

int VortexStep(ModuleRecord* self) {
  if (ControlFollowsSource(self, 1)) Period = PeriodOf(LiveValue(self, 1));
  if (ControlFollowsSource(self, 2)) Amplitude = static_cast<float>(LiveValue(self, 2)) * 0.0033333334f;
  if (ControlFollowsSource(self, 5)) Collapse = static_cast<float>(LiveValue(self, 5));

  if (Radius > 0) {
    Advance();
    Draw(self->dc);
    NextTime = GetTickCount() + HoldMilliseconds;
  }
  // Only a collapsed vortex waits out its hold: while rings are painted the next time is at
  // least now, but with a hold of 0 the millisecond clock can pass it within the step.
  if (Radius <= 0 && static_cast<std::int32_t>(GetTickCount() - NextTime) > 0) {
    VortexStart(self);
    return 0;
  }
  return GiveUpFrame;
}

int VortexPrepare(ModuleRecord*) { return 0; }
int VortexCreate(ModuleRecord*) { return 0; }

int VortexStart(ModuleRecord* self) {
  // Linked controls keep the values they had; only random ones are drawn afresh.
  RandomizeControls(self);
  PointCount = std::clamp(self->value[0], 1, MaxPoints - 1);
  Period = PeriodOf(self->value[1]);
  Amplitude = static_cast<float>(self->value[2]) * 0.0033333334f;
  HoldMilliseconds = static_cast<DWORD>(self->value[3]) * 1000;
  Type = self->value[4];
  Collapse = Random01() + static_cast<float>(self->value[5]);
  CentreX = static_cast<std::int16_t>(self->width / 2);
  CentreY = static_cast<std::int16_t>(self->height / 2);
  const float halfW = static_cast<float>(self->width >> 1), halfH = static_cast<float>(self->height >> 1);
  Radius = std::sqrt(halfW * halfW + halfH * halfH);

  float angle = 0;
  const float spacing = 6.283184f / static_cast<float>(PointCount);
  for (int i = PointCount - 1; i >= 0; --i) {
    Points[i] = {CentreX, CentreY, CentreX, CentreY, static_cast<std::uint16_t>(PointColour(i)), 0, angle};
    angle += spacing;
  }
  Advance();
  ColourOffset = 1;
  return 0;
}

int VortexDestroy(ModuleRecord*) { return 0; }
