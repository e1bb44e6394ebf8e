// Fonts, text output (TextOutA, DrawTextA), edges and the system colours.

#include <algorithm>
#include <cstring>
#include <string>

#include "dc.h"
#include "glyphs.h"

using namespace layer::gfx;

namespace {

// Indexed directly by the COLOR_ constants, so the order of entries matters; GetSysColorBrush
// makes one brush for each entry.
constexpr COLORREF kSysColours[COLOR_INFOBK + 1] = {
    RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(192, 192, 192), RGB(0, 0, 0),       RGB(255, 255, 225),
};

std::string_view TextOf(LPCSTR text, int length) {
  if (!text) return {};
  // A negative length means the text is NUL-terminated. With a length of zero or more exactly that
  // many characters are taken, including any NUL among them.
  if (length < 0) return std::string_view(text);
  return std::string_view(text, static_cast<std::size_t>(length));
}

// Fills the device box inside `limit` and the DC's clip with a plain colour.
void Solid(DcObject& d, const Surface& t, Box box, const Box& limit, COLORREF colour) {
  // Limiting the box first lets an empty one return before the colour is resolved. An inverted box
  // counts as empty too, so swapped corners draw nothing.
  box = Intersect(box, limit);
  if (box.Empty()) return;
  d.FillBox(box, MakeMix(R2_COPYPEN, d.ResolveOn(t, colour), t.ValueMask()));
}

// One line of text with its cell's top-left corner at device (x, y).
void DrawLine(DcObject& d, const Surface& t, int x, int y, std::string_view s, const Box& limit) {
  // Works on DC state, so the caller must hold the DC's lock, as TextOutA, DrawTextA and DrawEdge
  // do.
  if (s.empty()) return;
  const InkMask mask = RenderText(d.state.font->font, s);
  const Box clip = Intersect(d.ClipBox(), limit);
  if (clip.Empty()) return;
  // The background goes down before the ink, or it would cover the glyphs. It spans the cell width
  // from x, while the ink below is placed separately, by mask.left and maskWidth.
  if (d.state.bkMode == OPAQUE) Solid(d, t, {x, y, x + mask.width, y + mask.height}, clip, d.state.bkColour);
  std::vector<Span> spans;
  for (int row = 0; row < mask.height; ++row) {
    const int py = y + row;
    if (py < clip.top || py >= clip.bottom) continue;
    const unsigned char* ink = mask.ink.data() + static_cast<std::size_t>(row) * mask.maskWidth;
    // Turns each run of inked pixels into one span. With ink 0 1 1 0 1 and a left edge at 10, the
    // row gives [11,13) and [14,15). Both ends are cut to the clip box, and a run wholly outside
    // it is dropped.
    for (int c = 0; c < mask.maskWidth;) {
      if (!ink[c]) {
        ++c;
        continue;
      }
      int e = c;
      while (e < mask.maskWidth && ink[e]) ++e;
      const int x0 = std::max(x + mask.left + c, clip.left), x1 = std::min(x + mask.left + e, clip.right);
      if (x0 < x1) spans.push_back({py, x0, x1});
      c = e;
    }
  }
  d.Fill(spans, MakeMix(R2_COPYPEN, d.ResolveOn(t, d.state.textColour), t.ValueMask()));
}

// "&&" shows one ampersand; "&x" shows x (underlining is not drawn).
std::string StripPrefixes(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Steps over the marker and copies the character after it without testing that one as a
    // marker, so "a&&b" becomes "a&b" and "&File" becomes "File".
    if (s[i] == '&' && i + 1 < s.size()) ++i;
    if (s[i] == '&' && i + 1 == s.size()) break;
    out.push_back(s[i]);
  }
  return out;
}

std::vector<std::string> SplitLines(std::string_view text, UINT format, int width, const LOGFONTA& font) {
  std::vector<std::string> lines;
  std::string current;
  // Prefixes are removed before tabs are expanded, so that a dropped ampersand does not count
  // towards the tab column.
  auto finish = [&](std::string line) {
    if (!(format & DT_NOPREFIX)) line = StripPrefixes(line);
    if (format & DT_EXPANDTABS) {
      std::string expanded;
      for (char c : line) {
        if (c == '\t') {
          // Tab stops lie every 8 characters, not pixels: after "ab" a tab adds 6 spaces, and at
          // column 8 it adds a full 8.
          expanded.append(8 - expanded.size() % 8, ' ');
        } else {
          expanded.push_back(c);
        }
      }
      line = std::move(expanded);
    }
    lines.push_back(std::move(line));
  };
  std::vector<std::string> raw;
  if (format & DT_SINGLELINE) {
    std::string line;
    for (char c : text) {
      // Line breaks are removed, not turned into spaces, so "a\r\nb" becomes "ab".
      if (c != '\r' && c != '\n') line.push_back(c);
    }
    raw.push_back(std::move(line));
  } else {
    std::size_t start = 0;
    while (true) {
      // Text ending in a newline yields a last empty line: "a\n" gives "a" and "". The loop
      // therefore produces at least one line, even for empty text.
      const std::size_t nl = text.find('\n', start);
      std::string line(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      raw.push_back(std::move(line));
      if (nl == std::string_view::npos) break;
      start = nl + 1;
    }
  }
  for (std::string& line : raw) {
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
      finish(std::move(line));
      continue;
    }
    // Break at spaces so that each line fits the width; a word longer than the width stands alone.
    current.clear();
    std::size_t pos = 0;
    bool any = false;
    // The <= lets an empty line run once, with an empty word. Nothing has been finished by then,
    // so the test after the loop still emits it and blank lines keep their height.
    while (pos <= line.size()) {
      std::size_t end = line.find(' ', pos);
      if (end == std::string::npos) end = line.size();
      const std::string word = line.substr(pos, end - pos);
      const std::string candidate = current.empty() ? word : current + " " + word;
      // An empty current takes the word without measuring it, which is how an overlong word gets a
      // line and the loop moves on. If "aa bb" fits but "aa bb cc" does not, "aa bb" is finished
      // and "cc" starts the next line.
      if (current.empty() || TextAdvance(font, candidate) <= width) {
        current = candidate;
      } else {
        finish(current);
        any = true;
        current = word;
      }
      pos = end + 1;
    }
    if (!current.empty() || !any) finish(current);
  }
  return lines;
}

}  // namespace

DWORD GetSysColor(int index) {
  if (index < 0 || index > COLOR_INFOBK) return 0;
  return kSysColours[index];
}

HBRUSH GetSysColorBrush(int index) {
  // The brushes are created together on the first call and kept, so repeated calls for one index
  // return the same handle and do not add objects.
  static const std::vector<HGDIOBJ> brushes = [] {
    std::vector<HGDIOBJ> out;
    for (COLORREF c : kSysColours) {
      auto brush = std::make_shared<BrushObject>(false, c);
      brush->stock = true;
      out.push_back(AddObject(std::move(brush)));
    }
    return out;
  }();
  if (index < 0 || index > COLOR_INFOBK) return nullptr;
  return static_cast<HBRUSH>(brushes[static_cast<std::size_t>(index)]);
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) return nullptr;
  LOGFONTA f = *font;
  // The caller's array may fill all LF_FACESIZE characters without a terminator, so the copy is
  // cut to make it a valid string.
  f.lfFaceName[LF_FACESIZE - 1] = '\0';
  return static_cast<HFONT>(AddObject(std::make_shared<FontObject>(f)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA f{};
  f.lfHeight = height;
  f.lfWidth = width;
  f.lfEscapement = escapement;
  f.lfOrientation = orientation;
  f.lfWeight = weight;
  // The flags are tested against zero because a plain cast to BYTE keeps only the low 8 bits: 256
  // would become 0.
  f.lfItalic = static_cast<BYTE>(italic != 0);
  f.lfUnderline = static_cast<BYTE>(underline != 0);
  f.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  f.lfCharSet = static_cast<BYTE>(charSet);
  f.lfOutPrecision = static_cast<BYTE>(outPrecision);
  f.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  f.lfQuality = static_cast<BYTE>(quality);
  f.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // strncpy adds no terminator to a name that fills the count; the zeroed struct supplies it. A
  // null face leaves the name empty.
  if (face) std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&f);
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
  auto d = FindDc(dc);
  // Null text is accepted only with a length of 0. Unlike DrawTextA, a negative length is refused
  // here.
  if (!d || !size || length < 0 || (!text && length != 0)) return FALSE;
  DcLock lock({d.get()});
  const std::string_view s = TextOf(text, length);
  size->cx = TextAdvance(d->state.font->font, s);
  // The height comes from the font, not the characters, so empty text still reports a full line.
  size->cy = MeasureFont(d->state.font->font).height;
  return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  auto d = FindDc(dc);
  if (!d || !metrics) return FALSE;
  DcLock lock({d.get()});
  const FontMetrics m = MeasureFont(d->state.font->font);
  *metrics = {
      m.height, m.ascent,   m.descent,  m.internalLeading,
      0,        m.aveWidth, m.maxWidth, d->state.font->font.lfWeight == 0 ? FW_NORMAL : d->state.font->font.lfWeight};
  return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  auto d = FindDc(dc);
  if (!d || length < 0 || (!text && length != 0)) return FALSE;
  DcLock lock({d.get()});
  Surface* t = d->Target();
  // A DC without a target surface counts as success with nothing drawn.
  if (!t) return TRUE;
  const Pt p = d->Device(x, y);
  DrawLine(*d, *t, p.x, p.y, TextOf(text, length), t->Bounds());
  return TRUE;
}

namespace {

// A rectangle with its coordinates brought into the range the layer draws in, so that sums and
// differences of its sides stay within an int; nothing inside that range changes.
RECT WithinCoordinates(const RECT& r) {
  return {ClampCoord(r.left), ClampCoord(r.top), ClampCoord(r.right), ClampCoord(r.bottom)};
}

}  // namespace

int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format) {
  auto d = FindDc(dc);
  if (!d || !rect || !text || length == 0) return 0;
  DcLock lock({d.get()});
  // This refers into the DC's state, so it relies on the lock taken above being held until the
  // function returns.
  const LOGFONTA& font = d->state.font->font;
  const int lineHeight = MeasureFont(font).height;
  RECT box = WithinCoordinates(*rect);
  if (length < 0 && text[0] == '\0') {
    // An empty string draws nothing and measures as an empty line.
    if (format & DT_CALCRECT) {
      box.right = box.left;
      box.bottom = (format & DT_SINGLELINE) ? box.top + lineHeight : box.top;
      *rect = box;
    }
    return lineHeight;
  }
  // The width matters only for word breaking; lines come back with prefixes and tabs already
  // handled, so the widths measured next match what is drawn.
  const auto lines = SplitLines(TextOf(text, length), format, box.right - box.left, font);
  std::vector<int> widths;
  int widest = 0;
  for (const auto& line : lines) {
    widths.push_back(TextAdvance(font, line));
    widest = std::max(widest, widths.back());
  }
  // Text of millions of lines or characters reaches past any surface; the sums stay in range.
  const int height = ClampCoord(std::int64_t{lineHeight} * static_cast<std::int64_t>(lines.size()));
  if (format & DT_CALCRECT) {
    // Without word breaking the right side moves to fit the widest line, in either direction. With
    // it the side moves only outwards, for a word that could not be broken: left 10 and right 110
    // become right 140 when the widest line is 130, but stay put when it is 60.
    if (!(format & DT_WORDBREAK) || widest > box.right - box.left)
      box.right = ClampCoord(std::int64_t{box.left} + widest);
    box.bottom = ClampCoord(std::int64_t{box.top} + height);
    *rect = box;
    return height;
  }
  int top = box.top;
  // Vertical alignment applies to single-line text only. In a box from 0 to 40, a height of 16
  // gives a top of 12 when centred and 24 at the bottom; with both flags the bottom wins, as it is
  // set last.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = box.top + (box.bottom - box.top - height) / 2;
    if (format & DT_BOTTOM) top = box.bottom - height;
  }
  Surface* t = d->Target();
  if (t) {
    const Pt a = d->Device(box.left, box.top), b = d->Device(box.right, box.bottom);
    // Without DT_NOCLIP the text is cut to the rectangle as well as to the surface, so an inverted
    // rectangle shows nothing.
    const Box limit = (format & DT_NOCLIP) ? t->Bounds() : Intersect(t->Bounds(), Box{a.x, a.y, b.x, b.y});
    for (std::size_t i = 0; i < lines.size(); ++i) {
      int x = box.left;
      // Centred text wider than the box starts left of it: width 140 in a box from 0 to 100 gives
      // x = -20. DT_RIGHT overrides DT_CENTER when both are set.
      if (format & DT_CENTER)
        x = ClampCoord(std::int64_t{box.left} + (std::int64_t{box.right} - box.left - widths[i]) / 2);
      if (format & DT_RIGHT) x = ClampCoord(std::int64_t{box.right} - widths[i]);
      const Pt p =
          d->Device(x, ClampCoord(std::int64_t{top} + std::int64_t{lineHeight} * static_cast<std::int64_t>(i)));
      DrawLine(*d, *t, p.x, p.y, lines[i], limit);
    }
  }
  // For aligned single lines the result runs from the box's top to the text's bottom: centred in
  // the example above, 12 + 16 = 28.
  return (format & (DT_VCENTER | DT_BOTTOM)) && (format & DT_SINGLELINE) ? top - box.top + height : height;
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  auto d = FindDc(dc);
  if (!d || !rect) return FALSE;
  DcLock lock({d.get()});
  Surface* t = d->Target();
  RECT r = WithinCoordinates(*rect);
  struct Pass {
    UINT raised, sunken;
    int raisedTl, raisedBr, sunkenTl, sunkenBr;
  };
  // The outer ring comes first because drawing it shrinks r, which places the inner ring inside
  // it. An edge without outer bits skips that pass, and its inner ring lies on the rectangle's own
  // border.
  const Pass passes[2] = {
      {BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DSHADOW, COLOR_3DHILIGHT},
      {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_3DHILIGHT, COLOR_3DSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
  };
  auto line = [&](LONG l, LONG tp, LONG rt, LONG bt, int colour) {
    // Without a surface nothing is painted, but the passes still shrink r, so BF_ADJUST gives the
    // same rectangle.
    if (!t) return;
    const Pt a = d->Device(l, tp), b = d->Device(rt, bt);
    Solid(*d, *t, {a.x, a.y, b.x, b.y}, t->Bounds(), GetSysColor(colour));
  };
  for (const Pass& p : passes) {
    if (!(edge & (p.raised | p.sunken))) continue;
    // If both bits of a ring are set, raised wins.
    const bool raised = (edge & p.raised) != 0;
    const int tl = raised ? p.raisedTl : p.sunkenTl, br = raised ? p.raisedBr : p.sunkenBr;
    if (flags & BF_TOP) line(r.left, r.top, r.right, r.top + 1, tl);
    if (flags & BF_LEFT) line(r.left, r.top, r.left + 1, r.bottom, tl);
    // Bottom and right follow top and left, so the shared top-right and bottom-left corner pixels
    // end in the bottom-right colour.
    if (flags & BF_BOTTOM) line(r.left, r.bottom - 1, r.right, r.bottom, br);
    if (flags & BF_RIGHT) line(r.right - 1, r.top, r.right, r.bottom, br);
    // The sides move in only after all four lines are drawn, since they share corners, and only
    // where a side was requested. With both rings and all four sides, 0, 0, 20, 10 shrinks to 2,
    // 2, 18, 8.
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  }
  // r is now what the rings left over, so the fill does not overwrite them.
  if (flags & BF_MIDDLE) line(r.left, r.top, r.right, r.bottom, COLOR_3DFACE);
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}
