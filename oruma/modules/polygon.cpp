// The Polygon module: the vertices of one polygon bounce inside a box, and every step the
// polygon is filled in the current colour, in k copies turned about the screen centre. Nothing
// is erased, so the copies pile up into a rotationally symmetric mosaic.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "modules/live_control.h"
#include "modules/modules.h"
#include "win/crt.h"
#include "win/system.h"

namespace {

constexpr int MaxVertices = 20;
constexpr DWORD RunMilliseconds = 100000;

struct Vertex {
  std::int32_t x, y;
  std::int32_t dx, dy;
};

Vertex Vertices[MaxVertices];
int VertexCount;
int Symmetry;
float AngleStep;
std::int16_t Speed;
int Border;
std::int16_t XMax, YMax;
std::int16_t CentreX, CentreY;
int Colour;
int Direction;
DWORD EndTime;

// The box the vertices roam: the whole screen for one copy; for k copies a random box that
// shrinks as k grows, so the turned copies stay near the centre.
void SetSymmetry(ModuleRecord* self, int k) {
  // A stored value beyond the control's limit would ask for billions of copies.
  k = std::min(k, self->maximum[1]);
  Symmetry = k;
  if (k != 0) AngleStep = 6.2832f / static_cast<float>(k);
  if (k == 1) {
    XMax = static_cast<std::int16_t>(self->width);
    YMax = static_cast<std::int16_t>(self->height);
    return;
  }
  const int a = std::abs(CentreX - 2 * k);
  XMax = static_cast<std::int16_t>(a + crt::rand() % (a + 1) + 1);
  const int b = std::abs(CentreY - 2 * k);
  YMax = static_cast<std::int16_t>(b + crt::rand() % (b + 1) + 1);
}

// A random number below n; a box of no width (an empty window) gives 0.
int RandomBelow(int n) {
  const int r = crt::rand();
  return n > 0 ? r % n : 0;
}

void StartRun(ModuleRecord* self) {
  RandomizeControls(self);
  UpdateLinkedControls(self);
  VertexCount = std::clamp(self->value[0], 2, MaxVertices);
  Speed = static_cast<std::int16_t>(std::min(self->value[2], 100));
  Border = self->value[3];
  Direction = 1;
  Colour = 1;
  if (VertexCount == 2) Border = 1;  // two vertices show only as their outline
  CentreX = static_cast<std::int16_t>(self->width >> 1);
  CentreY = static_cast<std::int16_t>(self->height >> 1);
  SetSymmetry(self, self->value[1]);
  for (int i = VertexCount - 1; i >= 0; --i) {
    Vertex& v = Vertices[i];
    v.x = RandomBelow(XMax);
    v.y = RandomBelow(YMax);
    v.dx = (crt::rand() & 1) ? -1 : 1;
    v.dy = (crt::rand() & 1) ? -1 : 1;
  }
  EndTime = GetTickCount() + RunMilliseconds;
  crt::rand();
}

void DrawCopies(HDC dc) {
  POINT points[MaxVertices];
  if (Symmetry == 1) {
    for (int i = 0; i < VertexCount; ++i) points[i] = {Vertices[i].x, Vertices[i].y};
    Polygon(dc, points, VertexCount);
    return;
  }
  for (int j = 0; j < Symmetry; ++j) {
    const float phi = static_cast<float>(j) * AngleStep;
    const double c = std::cos(phi), s = std::sin(phi);
    for (int i = 0; i < VertexCount; ++i) {
      const double u = Vertices[i].x - CentreX, v = Vertices[i].y - CentreY;
      points[i] = {static_cast<LONG>(std::trunc(u * c + v * s)) + CentreX,
                   static_cast<LONG>(std::trunc(-u * s + v * c)) + CentreY};
    }
    Polygon(dc, points, VertexCount);
  }
}

// One axis of a vertex: a move that would leave 0..limit turns the vertex back instead.
void MoveAxis(std::int32_t& p, std::int32_t& d, int limit) {
  const std::int32_t next = Speed * d + p;
  if (next < 0 || next > limit)
    d = -d;
  else
    p = next;
}

}  // namespace

int PolygonStep(ModuleRecord* self) {
  if (ControlFollowsSource(self, 1)) SetSymmetry(self, LiveValue(self, 1));
  if (ControlFollowsSource(self, 2)) Speed = static_cast<std::int16_t>(LiveValue(self, 2));

  Colour += Direction;
  if (Colour == 235 || Colour == 0) Direction = -Direction;

  HDC dc = self->dc;
  HPEN pen = nullptr;
  if (Border) {
    pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(static_cast<WORD>(236 - Colour)));
    SelectObject(dc, pen);
  } else {
    SelectObject(dc, GetStockObject(NULL_PEN));
  }
  HBRUSH brush = CreateSolidBrush(PALETTEINDEX(static_cast<WORD>(Colour)));
  SelectObject(dc, brush);

  if (Symmetry >= 1) DrawCopies(dc);

  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  DeleteObject(brush);
  if (pen) {
    SelectObject(dc, GetStockObject(NULL_PEN));
    DeleteObject(pen);
  }

  for (int i = 0; i < VertexCount; ++i) {
    MoveAxis(Vertices[i].x, Vertices[i].dx, XMax);
    MoveAxis(Vertices[i].y, Vertices[i].dy, YMax);
  }

  if (static_cast<std::int32_t>(GetTickCount() - EndTime) > 0) StartRun(self);
  return 0;
}

int PolygonPrepare(ModuleRecord*) { return 0; }
int PolygonCreate(ModuleRecord*) { return 0; }

int PolygonStart(ModuleRecord* self) {
  PolygonPrepare(self);
  StartRun(self);
  return 0;
}

int PolygonDestroy(ModuleRecord* self) { return PolygonPrepare(self); }
