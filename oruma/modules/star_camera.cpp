// The Star module's camera: projection and rotation of world points.

#include "modules/star_camera.h"

#include <cmath>

namespace {

// Truncation toward zero; a value beyond the 32-bit range becomes the processor's integer
// indefinite (0x80000000), as the conversion instruction gives, which lies off every screen.
std::int32_t Truncate(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

}  // namespace

void InitStarCamera(StarCamera* camera) {
  camera->behind = 0;
  camera->focal = 200.0;
  camera->x = 0.0;
  camera->y = 0.0;
  camera->z = -125.0;
  camera->project = ProjectPoint;
  SetCameraScreen(camera, 0, 0, 320, 200);
}

void SetCameraScreen(StarCamera* camera, int left, int top, int right, int bottom) {
  camera->width = right - left;
  camera->height = bottom - top;
  camera->halfWidth = camera->width / 2.0;
  camera->halfHeight = camera->height / 2.0;
}

bool ProjectPoint(StarCamera* camera, const StarPoint* point, std::int32_t* sx, std::int32_t* sy) {
  *sx = 0;
  *sy = 0;
  camera->behind = 0;
  if (!(point->z > camera->z)) {
    camera->behind = 1;
    return false;
  }
  const double dz = point->z - camera->z;
  *sx = Truncate((point->x - camera->x) / dz * camera->focal + camera->x + camera->halfWidth);
  *sy = Truncate(camera->halfHeight - ((point->y - camera->y) / dz * camera->focal + camera->y));
  return true;
}

void RotatePoint(StarPoint* p, double ax, double ay, double az) {
  const double x1 = std::cos(az) * p->x + std::sin(az) * p->y;
  const double y1 = -std::sin(az) * p->x + std::cos(az) * p->y;
  const double y2 = std::cos(ax) * y1 + std::sin(ax) * p->z;
  const double z1 = -std::sin(ax) * y1 + std::cos(ax) * p->z;
  const double z2 = std::cos(ay) * z1 + std::sin(ay) * x1;
  const double x2 = -std::sin(ay) * z1 + std::cos(ay) * x1;
  p->x = x2;
  p->y = y2;
  p->z = z2;
}
