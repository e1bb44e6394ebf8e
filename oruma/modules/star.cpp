// The Star module: a field of stars flies toward the viewer while the field turns about the
// three axes; each star is drawn every step as a streak of shapes from its previous to its
// new screen position, in one palette colour per step. Nothing is erased.

#include <cstdint>

#include "modules/modules.h"
#include "modules/shape_pen.h"
#include "modules/star_camera.h"
#include "runtime/sound_link.h"
#include "win/crt.h"
#include "win/memory.h"
#include "win/system.h"

namespace {

constexpr int MaxStars = 100;
constexpr double RotationUnit = 0.0004;

struct Star {
  StarPoint position;
  std::int32_t sx, sy;  // the last screen position
};

HGLOBAL cameraHandle = nullptr;
StarCamera* camera = nullptr;
Star stars[MaxStars];
int starCount;
std::int16_t starSize;
std::int16_t speed;
double rx, ry, rz;
ShapePen pen;
int colour;
int W, H, halfW, halfH;

double Unit() { return static_cast<double>(crt::rand()) / crt::RandMax; }
double Signed(double v) { return (crt::rand() & 1) != 0 ? -v : v; }

void Project(Star& s) { camera->project(camera, &s.position, &s.sx, &s.sy); }

}  // namespace

int StarStep(ModuleRecord* self) {
  if (camera == nullptr) return 0;
  colour = colour + 1 == 236 ? 0 : colour + 1;
  SelectShapeTools(&pen, PALETTEINDEX(static_cast<WORD>(colour)));

  if (ControlIsLive(self->source[1])) {
    starSize = static_cast<std::int16_t>(LiveValue(self, 1));
    pen.size = starSize;
  }
  if (ControlIsLive(self->source[2])) speed = static_cast<std::int16_t>(LiveValue(self, 2));
  if (ControlIsLive(self->source[3])) rx = LiveLevel(self, 3) * RotationUnit;
  if (ControlIsLive(self->source[4])) ry = LiveLevel(self, 4) * RotationUnit;
  if (ControlIsLive(self->source[5])) rz = LiveLevel(self, 5) * RotationUnit;

  for (int i = 0; i < starCount; ++i) {
    Star& s = stars[i];
    s.position.z -= speed;
    const std::int32_t oldX = s.sx, oldY = s.sy;
    RotatePoint(&s.position, rx, ry, rz);
    if (!camera->project(camera, &s.position, &s.sx, &s.sy)) {
      // The star passed the camera: it starts again somewhere ahead, drawn from the next step.
      s.position.x = Unit() * 4 * W - 4 * halfW;
      s.position.y = Unit() * 4 * H - 4 * halfH;
      s.position.z = Unit() * 4 * W;
      Project(s);
      continue;
    }
    if (oldX > 0 && oldX < W && oldY > 0 && oldY < H) DrawShapeLine(s.sx, s.sy, oldX, oldY, &pen);
  }
  GdiFlush();
  pen.angle += pen.spin;
  ReleaseShapeTools(&pen);
  return 0;
}

int StarPrepare(ModuleRecord*) { return 0; }

int StarCreate(ModuleRecord*) {
  cameraHandle = GlobalAlloc(GHND, sizeof(StarCamera));
  camera = cameraHandle != nullptr ? static_cast<StarCamera*>(GlobalLock(cameraHandle)) : nullptr;
  if (camera == nullptr) {
    OutputDebugStringA("Could not allocate buffers");
    return 0;
  }
  InitStarCamera(camera);
  return 0;
}

int StarStart(ModuleRecord* self) {
  StarPrepare(self);
  if (camera == nullptr) return 0;
  RandomizeControls(self);
  UpdateLinkedControls(self);

  // The star table holds 100 stars; a stored range may reach beyond the limits.
  starCount = self->value[0] < 0 ? 0 : (self->value[0] > MaxStars ? MaxStars : self->value[0]);
  starSize = static_cast<std::int16_t>(self->value[1]);
  speed = static_cast<std::int16_t>(self->value[2]);
  rx = self->value[3] * RotationUnit;
  ry = self->value[4] * RotationUnit;
  rz = self->value[5] * RotationUnit;
  const float spin = static_cast<float>(self->value[6]) * 0.007f;

  InitShapePen(&pen, self->dc, self->value[7], self->value[8], static_cast<std::uint32_t>(speed / 5 + 1), starSize,
               spin);
  SetCameraScreen(camera, 0, 0, self->width, self->height);
  W = self->width;
  H = self->height;
  halfW = W >> 1;
  halfH = H >> 1;
  colour = 0;

  for (int i = starCount - 1; i >= 0; --i) {
    Star& s = stars[i];
    const double x = Unit() * 2 * W + 10;
    s.position.x = Signed(x);
    const double y = Unit() * 2 * H + 10;
    s.position.y = Signed(y);
    s.position.z = Unit() * 4 * W + 50;
    Project(s);
  }
  return 0;
}

int StarDestroy(ModuleRecord*) {
  if (cameraHandle != nullptr) {
    GlobalUnlock(cameraHandle);
    GlobalFree(cameraHandle);
  }
  cameraHandle = nullptr;
  camera = nullptr;
  return 0;
}
