// Draws the cases of tools/gdi-reference through the layer and compares every pixel with the
// picture the reference GDI drew from the same calls (stored in reference/). A case that
// differs writes ours, the reference and a difference map as PNG files for a reviewer, into
// gdi-reference-diffs/ under the test's working folder.

#include <QColor>
#include <QImage>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "dc.h"
#include "gfx_fixture.h"
#include "surface.h"

namespace {

// An 8-bit bitmap with the static colours, from top-down rows of indices.
HBITMAP CaseBitmap(int width, int height, const unsigned char* pixels) {
  const std::size_t rowBytes = ((static_cast<std::size_t>(width) * 8 + 15) / 16) * 2;
  std::vector<BYTE> bits(rowBytes * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bits[rowBytes * y + x] = pixels[y * width + x];
  }
  return CreateBitmap(width, height, 1, 8, bits.data());
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#include "cases.h"
#pragma GCC diagnostic pop

constexpr int kCaseCount = static_cast<int>(std::size(kCases));

// Cases where ours is kept although the reference differs, each with the reason; the number of
// pixels that differ is pinned so that any change to either picture is seen.
struct Accepted {
  const char* name;
  int pixels;
  const char* reason;
};

// Wide pens: the reference approximates the round caps and joins by polygons with few corners
// and fills them by the polygon rule, so it leaves out pixels whose centres lie inside the true
// circle (wide_straight, width 3: the end pixel's diagonal neighbours, at distance 1.41 < 1.5,
// are missing from every cap). Ours takes every pixel whose centre lies within half the pen's
// width of the line. The straight sides match; the differences lie on caps, joins and corners.
constexpr const char* kWidePen = "round caps and joins are polygons in the reference";

// Ellipses: the reference's ellipse is not the one inscribed in the box. It is not the same
// under exchanging width and height (ellipse_grid_small: the 4 x 7 ellipse leaves out the top
// and bottom rows of its box, while the 7 x 4 one reaches both end columns), and no smooth
// ellipse fits all its sizes. Ours samples the inscribed ellipse at pixel centres, so every
// ellipse touches all four sides of its box, as Windows documents. Its elliptic regions
// (clip_*) follow its own ellipse, so they differ where its ellipses do.
constexpr const char* kEllipse = "the reference's ellipse is not the inscribed ellipse";

// Ellipses without a pen: the reference fills one pixel more on the right and bottom than
// CreateEllipticRgn of the same box (clip_ellipse matches it). Ours fills exactly that region,
// leaving out the box's right column and bottom row as both do for Rectangle without a pen.
constexpr const char* kNullPenEllipse = "without a pen ours fills the elliptic region of the box";

constexpr Accepted kAccepted[] = {
    {"wide_straight", 23, kWidePen},
    {"wide_slanted", 120, kWidePen},
    {"wide_joins", 34, kWidePen},
    {"rectangle_wide_pen", 12, kWidePen},
    {"wide_not", 4, kWidePen},
    {"wide_xor", 4, kWidePen},
    {"ellipse_pen", 17, kEllipse},
    {"ellipse_frame", 17, kEllipse},
    {"ellipse_wide_pen", 148, kEllipse},
    {"ellipse_grid_small", 57, kEllipse},
    {"ellipse_grid_large", 60, kEllipse},
    {"wide_ellipse_not", 96, kEllipse},
    {"wide_ellipse_xor", 137, kEllipse},
    {"clip_small_ellipses", 24, kEllipse},
    {"clip_combined", 10, kEllipse},
    {"ellipse_no_pen", 146, kNullPenEllipse},
    {"ellipse_grid_no_pen", 179, kNullPenEllipse},
    {"thin_shapes", 28, kNullPenEllipse},  // and the 2- and 3-wide ellipses' shapes
    // The reference splits each curve into chords by its own flatness test; ours takes a chord
    // about every 4 pixels of the control polygon. Both stay within two pixels of the curve;
    // Windows' exact chords are not known, and no program's picture depends on them yet.
    {"beziers", 74, "curves are split into different chords"},
    // HALFTONE: the reference averages the source pixels a destination pixel covers and paints
    // the nearest table colour; ours draws HALFTONE as COLORONCOLOR. No program sets HALFTONE.
    {"stretchblt_halftone", 604, "HALFTONE is drawn as COLORONCOLOR"},
    {"stretchdib_halftone", 586, "HALFTONE is drawn as COLORONCOLOR"},
};

const Accepted* FindAccepted(const std::string& name) {
  for (const Accepted& a : kAccepted) {
    if (name == a.name) return &a;
  }
  return nullptr;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned> pixels;  // colour indices, top row first
};

std::filesystem::path ReferenceDir() { return GFX_REFERENCE_DIR; }

// Reads "width height" and then `height` rows of `width` two-digit hex indices.
bool ReadPicture(const std::filesystem::path& path, Picture& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path.string();
    return false;
  }
  if (!(in >> out.width >> out.height) || out.width <= 0 || out.height <= 0 || out.width > 1024 || out.height > 1024) {
    error = "bad header in " + path.string();
    return false;
  }
  out.pixels.clear();
  for (int y = 0; y < out.height; ++y) {
    std::string row;
    if (!(in >> row) || row.size() != static_cast<std::size_t>(out.width) * 2) {
      error = "bad row " + std::to_string(y) + " in " + path.string();
      return false;
    }
    for (int x = 0; x < out.width; ++x) {
      unsigned v = 0;
      if (std::sscanf(row.c_str() + 2 * x, "%2x", &v) != 1) {
        error = "bad pixel in " + path.string();
        return false;
      }
      out.pixels.push_back(v);
    }
  }
  return true;
}

Picture Draw(const DrawCase& c) {
  HDC dc = CreateCompatibleDC(nullptr);
  const unsigned char black[CASE_WIDTH * CASE_HEIGHT] = {};
  HBITMAP bitmap = CaseBitmap(CASE_WIDTH, CASE_HEIGHT, black);
  HGDIOBJ old = SelectObject(dc, bitmap);
  c.draw(dc);
  Picture p{CASE_WIDTH, CASE_HEIGHT, {}};
  const layer::gfx::Surface* s = layer::gfx::FindDc(dc)->Target();
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) p.pixels.push_back(s->Get(x, y));
  }
  CaseTools(dc, nullptr, nullptr);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return p;
}

QImage ToImage(const Picture& p, const std::function<QRgb(int)>& colour) {
  constexpr int kScale = 8;
  QImage image(p.width * kScale, p.height * kScale, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, colour((y / kScale) * p.width + x / kScale));
  }
  return image;
}

// Writes ours (as a picture and in the reference's text form), the reference and their
// difference (equal pixels dimmed, differing ones magenta).
void WriteDifference(const std::string& name, const Picture& ours, const Picture& reference) {
  const auto& table = layer::gfx::StaticHardwareTable();
  const auto rgb = [&](unsigned v) { return 0xff000000u | table[v & 0xff]; };
  const std::filesystem::path dir = std::filesystem::current_path() / "gdi-reference-diffs";
  std::filesystem::create_directories(dir);
  std::ofstream text(dir / (name + ".ours.ref"));
  text << ours.width << ' ' << ours.height << '\n';
  for (int y = 0; y < ours.height; ++y) {
    char hex[3];
    for (int x = 0; x < ours.width; ++x) {
      std::snprintf(hex, sizeof hex, "%02x", ours.pixels[y * ours.width + x] & 0xffu);
      text << hex;
    }
    text << '\n';
  }
  ToImage(ours, [&](int i) {
    return rgb(ours.pixels[i]);
  }).save(QString::fromStdString((dir / (name + ".ours.png")).string()));
  ToImage(reference, [&](int i) {
    return rgb(reference.pixels[i]);
  }).save(QString::fromStdString((dir / (name + ".reference.png")).string()));
  ToImage(ours, [&](int i) {
    if (ours.pixels[i] != reference.pixels[i]) return qRgb(255, 0, 255);
    const QRgb c = rgb(ours.pixels[i]);
    return qRgb(qRed(c) / 4, qGreen(c) / 4, qBlue(c) / 4);
  }).save(QString::fromStdString((dir / (name + ".difference.png")).string()));
}

std::string Describe(const Picture& ours, const Picture& reference, int limit) {
  std::ostringstream out;
  int shown = 0;
  for (int y = 0; y < ours.height && shown < limit; ++y) {
    for (int x = 0; x < ours.width && shown < limit; ++x) {
      const unsigned a = ours.pixels[y * ours.width + x], b = reference.pixels[y * ours.width + x];
      if (a != b) {
        out << " (" << x << "," << y << ") ours " << a << " reference " << b << "\n";
        ++shown;
      }
    }
  }
  return out.str();
}

class ReferenceCase : public ::testing::TestWithParam<int> {};

TEST_P(ReferenceCase, MatchesTheReferencePicture) {
  const DrawCase& c = kCases[GetParam()];
  Picture reference;
  std::string error;
  ASSERT_TRUE(ReadPicture(ReferenceDir() / (std::string(c.name) + ".ref"), reference, error)) << error;
  ASSERT_EQ(reference.width, CASE_WIDTH);
  ASSERT_EQ(reference.height, CASE_HEIGHT);
  const Picture ours = Draw(c);
  int differing = 0;
  for (std::size_t i = 0; i < ours.pixels.size(); ++i) differing += ours.pixels[i] != reference.pixels[i];
  const Accepted* accepted = FindAccepted(c.name);
  const int expected = accepted ? accepted->pixels : 0;
  if (differing != expected) WriteDifference(c.name, ours, reference);
  EXPECT_EQ(differing, expected) << c.name << ": " << differing << " pixels differ from the reference\n"
                                 << Describe(ours, reference, 12);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceCase, ::testing::Range(0, kCaseCount),
                         [](const ::testing::TestParamInfo<int>& p) { return std::string(kCases[p.param].name); });

// The case surfaces of both sides use the same colour table: the static colours.
TEST(ReferencePalette, IsTheStaticTable) {
  std::ifstream in(ReferenceDir() / "palette.ref");
  ASSERT_TRUE(in);
  const auto& table = layer::gfx::StaticHardwareTable();
  for (int i = 0; i < 256; ++i) {
    std::string line;
    ASSERT_TRUE(in >> line);
    EXPECT_EQ(std::stoul(line, nullptr, 16), table[i]) << "entry " << i;
  }
}

// Every stored picture belongs to a case, so none is left behind when a case is renamed.
TEST(ReferencePictures, EachBelongsToACase) {
  for (const auto& entry : std::filesystem::directory_iterator(ReferenceDir())) {
    const std::string stem = entry.path().stem().string();
    if (stem == "palette") continue;
    bool found = false;
    for (int i = 0; i < kCaseCount; ++i) found = found || stem == kCases[i].name;
    EXPECT_TRUE(found) << entry.path();
  }
}

TEST(ReferenceAccepted, EachNamesACase) {
  for (const Accepted& a : kAccepted) {
    bool found = false;
    for (int i = 0; i < kCaseCount; ++i) found = found || std::string(a.name) == kCases[i].name;
    EXPECT_TRUE(found) << a.name;
    EXPECT_GT(a.pixels, 0) << a.name;
  }
}

}  // namespace
