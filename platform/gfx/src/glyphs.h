#pragma once
// Text rasterising, kept apart so that only one source file knows the font engine. Glyphs are
// rendered without antialiasing, so every pixel is either ink or not.

#include <string_view>
#include <vector>

#include "win/gdi.h"

namespace layer::gfx {

struct FontMetrics {
  int height = 0;  // cell height: ascent + descent
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int aveWidth = 0;
  int maxWidth = 0;
};

struct InkMask {
  int width = 0;   // the text's advance
  int height = 0;  // the cell height
  int left = 0;    // ink may start left of the origin (negative bearings): mask column 0 is x = left
  int maskWidth = 0;
  std::vector<unsigned char> ink;  // maskWidth x height, 1 = ink
};

FontMetrics MeasureFont(const LOGFONTA& font);
int TextAdvance(const LOGFONTA& font, std::string_view text);
InkMask RenderText(const LOGFONTA& font, std::string_view text);

}  // namespace layer::gfx
