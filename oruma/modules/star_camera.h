#pragma once
// The Star module's small 3-D viewer: a camera on the z axis looking toward +z, projecting
// world points onto the screen, and the rotation that turns the star field.

#include <cstdint>

struct StarPoint {
  double x, y, z;
};

struct StarCamera;
using ProjectRoutine = bool (*)(StarCamera* camera, const StarPoint* point, std::int32_t* sx, std::int32_t* sy);

struct StarCamera {
  std::uint32_t behind;  // the last point projected lay behind the camera
  double width, height;
  double halfWidth, halfHeight;  // the screen centre
  double focal;
  double x, y, z;          // the camera's position
  ProjectRoutine project;  // always ProjectPoint
};

// A camera for a 320 x 200 screen at (0, 0, -125) with focal length 200.
void InitStarCamera(StarCamera* camera);
// Sets the screen the camera projects onto.
void SetCameraScreen(StarCamera* camera, int left, int top, int right, int bottom);
// Projects a point onto the screen: false, with (0, 0), when it lies at or behind the camera.
bool ProjectPoint(StarCamera* camera, const StarPoint* point, std::int32_t* sx, std::int32_t* sy);
// Turns a point about z by az, then about x by ax, then about y by ay.
void RotatePoint(StarPoint* point, double ax, double ay, double az);
