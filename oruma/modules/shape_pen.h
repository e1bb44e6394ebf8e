#pragma once
// The shape pen the Cyclic and Star modules share: a dot, a regular polygon, or a polygon
// whose corners carry smaller shapes, drawn at a point or along a segment in one colour.

#include <cstdint>

#include "win/gdi.h"

struct ShapePen {
  std::uint8_t sides;      // 0 or 1: a round dot (a thick line along a segment)
  std::uint8_t fillStyle;  // mod 3: filled/black outline, filled, outline; div 3: nesting depth
  std::uint32_t spacing;   // along a segment a shape sits at every (spacing + 1)-th point
  std::uint32_t counter;   // position in that cycle
  float size;              // centre to corner; the pen width of dots and lines
  float shrink;            // size factor of nested shapes
  float angle;             // rotation of the shape, radians
  float spin;              // added to angle once per frame by the owning module
  HDC dc;
};

void InitShapePen(ShapePen* pen, HDC dc, int sides, int fillStyle, std::uint32_t spacing, int size, float spin);
void SelectShapeTools(ShapePen* pen, COLORREF colour);
void ReleaseShapeTools(ShapePen* pen);
void DrawShape(int x, int y, const ShapePen* pen);
void DrawShapeLine(int x0, int y0, int x1, int y1, const ShapePen* pen);
