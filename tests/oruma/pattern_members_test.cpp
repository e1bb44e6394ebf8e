// Pattern's 21 pixel rules, each computed here straight from its definition: the image's
// parameters drawn from the same seed in the same order, the wave sums, the turbulence warp
// and the rule, evaluated in the module's ring order and painted ring by ring as the module
// paints. The module's screen must match every pixel.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "module_canvas.h"

namespace {

// Builds a reference picture for each member and compares it with what the module left on the
// canvas. Derive turns a seed into an Image, and Paint walks that Image from the border inward,
// sending each pixel through Index to Rule, which may move the coordinates with Warp before it
// reads the summed waves in X and Y. Rule also writes to the Image, flipping toggle and for member
// 18 setting shift, so a pixel can depend on how many were computed before it. The calls must
// therefore keep Paint's order, including the corners that rows and columns both compute.
struct Image {
  int W, H;    // the screen
  int Wp, Hp;  // W - 1, H - 1
  int n, m, kind;
  bool on;
  float K;
  int ox, oy, M, p, shift;
  float sx, sy;
  std::int16_t T[2048];
  float fx[31], fy[31];
  std::vector<int> X, Y;
  bool toggle;
};

float R() { return static_cast<float>(crt::rand()) / 32767.0f; }

// Out-of-range values give INT32_MIN, as the x86 float conversion does. The negated test also
// catches NaN, which fails every comparison. The 64-bit result lets callers take the absolute
// value of INT32_MIN without overflow.
std::int64_t Trunc(float v) {
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
  return static_cast<std::int64_t>(v);
}

int Tv(const Image& g, float i) { return g.T[std::llabs(Trunc(i)) & 2047]; }

// Only the low 16 bits count, read as signed: 40000 becomes -25536 and reads index 25536 & 2047 =
// 960, where 40000 itself would read 1088.
int S16(float v) {
  const auto i = static_cast<std::int16_t>(static_cast<std::uint32_t>(Trunc(v)));
  return SineTable[std::abs(static_cast<int>(i)) & 2047];
}

Image Derive(int W, int H, int n, int m, int turbulence, int kind, int density, unsigned seed) {
  Image g{};
  g.W = W, g.H = H, g.Wp = W - 1, g.Hp = H - 1, g.n = n, g.m = m, g.kind = kind;
  crt::srand(seed);
  g.ox = crt::rand() % 236;
  g.oy = crt::rand() % 236;
  g.sx = R() + 0.05f;
  g.sy = R() + 0.05f;
  // These two values are not used here, but they must be drawn to keep all later draws in step
  // with the module.
  crt::rand();
  crt::rand();
  const float t = static_cast<float>(turbulence) * 0.01f;
  // A turbulence of 1 gives about 0.01, so every whole value from 1 up switches the warp on.
  g.on = t > 0.009f;
  const float scale[] = {1100000.125f, 30000.0f, 50000.0f, 1100000.0f, 30000.0f};
  // More turbulence means a smaller divisor and faster-changing angles: 50 with kind 1 gives 0.5 x
  // 30000 = 15000.
  g.K = (1.0f - t) * scale[kind];
  // M runs from 2049 to 14048 and p from 1 to 12, so neither can be zero when Rule divides by it.
  g.M = crt::rand() % 12000 + 1 + 2048;
  g.p = crt::rand() % 12 + 1;
  g.shift = 6 + (crt::rand() & 1);
  float f = 0.04f;
  const int wave = crt::rand() % 3;
  if (wave == 0) MakeTriangleWave(g.T);
  if (wave == 1) CopySineWave(g.T);
  if (wave == 2) {
    // The random walk draws from the same generator, so it has to run before the draw that decides
    // on roughening.
    MakeRandomWalkWave(g.T);
    f = 0.2f;
  }
  if ((crt::rand() & 3) == 0) {
    RoughenWave(g.T);
    f += 0.2f;
  }
  // Density 30 adds 0.42. A plain sine then has f = 0.46 and divisors from 0.46 to 0.66; larger
  // divisors step through the table more slowly and give broader waves.
  f += static_cast<float>(density) * 0.01f * 1.4f;
  for (int k = 0; k <= 30; ++k) {
    // The x and y divisors are drawn in turn; two separate loops would hand out the same numbers
    // differently.
    g.fx[k] = 0.2f * R() + f;
    g.fy[k] = 0.2f * R() + f;
  }
  // Members 3 to 8 keep the sign, so their waves can cancel. For the others the table is made
  // positive before the sums below read it.
  const bool signedWaves = m >= 3 && m <= 8;
  if (!signedWaves)
    for (auto& s : g.T) s = static_cast<std::int16_t>(std::abs(s));
  g.Y.assign(static_cast<std::size_t>(H), 0);
  g.X.assign(static_cast<std::size_t>(W), 0);
  for (int y = 0; y <= g.Hp; ++y) {
    int sum = 0;
    for (int k = 0; k < n; ++k) sum += Tv(g, static_cast<float>(g.oy + y) / g.fy[k]);
    g.Y[static_cast<std::size_t>(y)] = sum / n;
  }
  for (int x = 0; x <= g.Wp; ++x) {
    int sum = 0;
    for (int k = 0; k < n; ++k) sum += Tv(g, static_cast<float>(g.ox + x) / g.fx[k]);
    g.X[static_cast<std::size_t>(x)] = sum / n;
  }
  return g;
}

void Warp(const Image& g, int& x, int& y) {
  const auto X = [&](int i) { return g.X[static_cast<std::size_t>(i)]; };
  const auto Y = [&](int i) { return g.Y[static_cast<std::size_t>(i)]; };
  const int cx = g.Wp / 2, cy = g.Hp / 2;
  const float unit = 3.051944e-5f;
  // The factor is fixed before either coordinate changes. One sine times unit stays below 0.5 in
  // size, and the sum of two in kind 2 below 1, so the results still index X and Y.
  const auto apply = [&](float factor) {
    y = static_cast<int>(std::llabs(Trunc(static_cast<float>(y) * factor)));
    x = static_cast<int>(std::llabs(Trunc(static_cast<float>(x) * factor)));
  };
  const float radius = static_cast<float>((x - cx) * (x - cx) + (y - cy) * (y - cy));
  switch (g.kind) {
    case 0: apply(static_cast<float>(S16(radius / g.K * 2048.0f)) * unit); break;
    case 1: apply(static_cast<float>(S16(static_cast<float>(X(x) + Y(y)) / g.K * 2048.0f)) * unit); break;
    case 2:
      apply(static_cast<float>(S16(static_cast<float>(X(x)) / g.K * 2048.0f) +
                               S16(static_cast<float>(Y(y)) / g.K * 2048.0f)) *
            unit);
      break;
    case 3: {
      const float d = radius / g.K;
      // d has no upper limit of 1, so the remainder is what keeps the coordinates on the screen.
      y = static_cast<int>(std::llabs(Trunc(static_cast<float>(y) * d)) % g.H);
      x = static_cast<int>(std::llabs(Trunc(static_cast<float>(x) * d)) % g.W);
      break;
    }
    case 4:
      apply(static_cast<float>(S16(static_cast<float>(X(x) + Y(y)) / g.K * 2048.0f)) * unit);
      // This reads the sums at the coordinates the first pass has just moved, so it is not the
      // same factor twice.
      apply(static_cast<float>(S16(static_cast<float>(X(x) + Y(y)) / g.K * 2048.0f)) * unit);
      break;
  }
}

// One pixel by the rule of member m.
int Rule(Image& g, int x0, int y0) {
  int x = x0, y = y0;
  const auto flip = [&] { return g.toggle = !g.toggle; };
  // Taken from the unwarped row, while xorBand combines it with the warped x.
  const int a = static_cast<int>(Trunc(static_cast<float>(y0) * g.sy) % 236);
  bool warpFirst = g.on;
  bool flipped = false;
  // Member 20 flips before the warp, so only every second computed pixel is warped.
  if (g.m == 20) {
    flipped = flip();
    warpFirst = g.on && flipped;
  }
  if (warpFirst) Warp(g, x, y);
  const auto X = [&](int i) { return g.X[static_cast<std::size_t>(i)]; };
  const auto Y = [&](int i) { return g.Y[static_cast<std::size_t>(i)]; };
  const int xb = g.Wp - x, yb = g.Hp - y;
  const int A = X(x) + Y(y), B = X(xb) + Y(yb);
  const int s = g.shift;
  // Cuts the value into bands M wide: 5000 with M = 2049 is band 2, for which mirrored reads X(x)
  // + Y(yb). Band 0 keeps the value.
  const auto q = [&](int v) { return (v / g.M) % 4; };
  const auto xorBand = [&] { return static_cast<int>(Trunc(static_cast<float>(x) * g.sx) % 236) ^ a; };
  // Takes the absolute value of each wave pair before averaging, so pairs of 300 and -300 give 300
  // and not 0. The waves start at coordinate 0 here, without ox and oy.
  const auto single = [&] {
    int sum = 0;
    for (int k = 0; k < g.n; ++k)
      sum += std::abs(Tv(g, static_cast<float>(y) / g.fy[k]) + Tv(g, static_cast<float>(x) / g.fx[k]));
    return sum / g.n;
  };
  const auto mirrored = [&](int v, bool absolute) {
    const auto f = [&](int u) { return absolute ? std::abs(u) : u; };
    switch (q(v)) {
      case 1: return f(B);
      case 2: return f(X(x) + Y(yb));
      case 3: return f(X(xb) + Y(y));
    }
    return v;
  };
  switch (g.m) {
    case 0: return A >> s;
    case 1: return mirrored(A, false) >> s;
    case 2: return ((A >> s) % 20) + xorBand() / g.p;
    case 3: return std::abs(A) >> s;
    case 4: return mirrored(std::abs(A), true) >> s;
    case 5: return ((std::abs(A) >> s) % 20) + xorBand() / g.p;
    case 6: return single() >> s;
    case 7: return mirrored(single(), true) >> s;
    case 8: {
      int v = single();
      const int q3 = (v / g.M) % 3;
      if (q3 == 1) v = std::abs(B);
      // Doubled coordinates wrap round: on a screen 12 wide, x = 8 reads column 16 % 11 = 5.
      if (q3 == 2) v = std::abs(X((2 * x) % g.Wp) + Y((2 * y) % g.Hp));
      return v >> s;
    }
    case 9: {
      const int sel = (x + y) % 4;
      const int v = sel == 1 ? B : sel == 2 ? X(x) + Y(yb) : sel == 3 ? X(xb) + Y(y) : A;
      return v >> s;
    }
    case 10: return (flip() ? std::abs(A) : std::abs(B)) >> s;
    case 11: return (std::abs(A) >> s) & (std::abs(B) >> s);
    case 12: return (std::abs(A) >> s) + ((std::abs(B) >> s) & 15);
    case 13: return (std::abs(A) + std::abs(B)) >> (s + 1);
    case 14: {
      // The brightness sets the displacement: A = 9000 with shift 6 gives k = 2, so x = 3 on a
      // screen 12 wide reads column 203 % 11 = 5.
      const int k = A >> (s + 6);
      return std::abs(Y((y + 100 * k) % g.Hp) + X((x + 100 * k) % g.Wp)) >> s;
    }
    case 15: return mirrored(flip() ? std::abs(A) : std::abs(B), true) >> s;
    case 16: {
      const int j = flip() ? 0 : 1;
      return std::abs(Tv(g, static_cast<float>(x) / g.fx[j]) + Tv(g, static_cast<float>(y) / g.fy[j])) >> (s + 1);
    }
    case 17: return flip() ? A >> s : xorBand();
    case 18:
      if (flip()) return std::abs(A) >> (g.shift = 7);
      return std::abs(B) >> (g.shift = 5);
    case 19:
      // y is used as a column index in the next line, so it is limited to the last column: y = 9
      // on a screen 7 wide reads X(6).
      if (flip())
        return (std::abs(A) >> s) + ((std::abs(B) >> s) & 7) + ((std::abs(X(std::min(y, g.Wp)) + Y(yb)) >> s) & 7);
      return (std::abs(B) >> s) + ((std::abs(X(xb) + Y(y)) >> s) & 7) + ((std::abs(A) >> s) & 7);
    case 20:
      return std::abs(Tv(g, static_cast<float>(x) / g.fx[0]) + Tv(g, static_cast<float>(y) / g.fy[0])) >> (s + 1);
  }
  return -1;
}

// The remainder of a negative number is negative in C++, hence the added 236: -1 becomes 235, and
// 500 becomes 28.
BYTE Index(Image& g, int x, int y) { return static_cast<BYTE>(((Rule(g, x, y) % 236) + 236) % 236); }

// The image painted ring by ring, as the module paints it, on a canvas of our own.
std::vector<std::uint8_t> Paint(Image& g) {
  ModuleCanvas out(g.W, g.H);
  SetStretchBltMode(out.dc, COLORONCOLOR);
  struct {
    BITMAPINFOHEADER h;
    WORD table[236];
  } info{};
  info.h = {sizeof(BITMAPINFOHEADER), 0, 0, 1, 8, BI_RGB, 0, 0, 0, 236, 0};
  // With DIB_PAL_COLORS the table holds palette indices, so this identity table makes a pixel
  // value select the entry of the same number.
  for (WORD i = 0; i < 236; ++i) info.table[i] = i;
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
  // Columns need the factor 4, since each one-pixel row of a DIB is padded to four bytes.
  std::vector<BYTE> line(static_cast<std::size_t>(4 * (g.W + g.H + 4)));
  for (int l = 0, t = 0, r = g.Wp, b = g.Hp; l <= r && t <= b; ++l, ++t, --r, --b) {
    info.h.biWidth = g.W, info.h.biHeight = 1;
    for (int x = l; x <= r; ++x) line[static_cast<std::size_t>(x - l)] = Index(g, x, t);
    // r - l + 1 pixels are stretched over two more, so an inner ring overwrites part of the ring
    // outside it. The picture therefore depends on the painting order and cannot be checked
    // against Rule alone.
    StretchDIBits(out.dc, l, t, r - l + 3, 1, 0, 0, r - l + 1, 1, line.data(), bmi, DIB_PAL_COLORS, SRCCOPY);
    for (int x = l; x <= r; ++x) line[static_cast<std::size_t>(x - l)] = Index(g, x, b);
    StretchDIBits(out.dc, l - 1, b, r - l + 2, 1, 0, 0, r - l + 1, 1, line.data(), bmi, DIB_PAL_COLORS, SRCCOPY);
    for (int x : {l, r}) {
      info.h.biWidth = 1, info.h.biHeight = b - t + 1;
      // A DIB with positive height stores its bottom row first, so y = b goes to offset 0. The
      // loop still runs from the top down to keep the order of the toggles.
      for (int y = t; y <= b; ++y) line[static_cast<std::size_t>(4 * (b - y))] = Index(g, x, y);
      StretchDIBits(out.dc, x, t, 1, b - t + 1, 0, 0, 1, b - t + 1, line.data(), bmi, DIB_PAL_COLORS, SRCCOPY);
    }
  }
  return out.Indices();
}

struct MemberCase {
  int W, H, turbulence;
};

class PatternMembersTest : public ModuleTest, public testing::WithParamInterface<MemberCase> {};

TEST_P(PatternMembersTest, EveryPixelFollowsItsMembersRule) {
  const MemberCase c = GetParam();
  for (int m = 0; m <= 20; ++m) {
    const int kind = m % 5;
    const unsigned seed = 100u + static_cast<unsigned>(m);
    ModuleRecord* r = Use(ModulePattern, c.W, c.H);
    r->value[0] = 3;
    r->value[1] = c.turbulence;
    r->value[2] = m;
    r->value[4] = kind;
    r->value[5] = 30;
    // Seeded right before Begin, so that the module's first draw is also the first one Derive
    // makes.
    crt::srand(seed);
    Begin(r);
    while (r->step(r) != GiveUpFrame) {
    }
    const auto screen = canvas->Indices();
    r->destroy(r);
    // The toggle flag carries over from earlier images: either state may be the first.
    bool matched = false;
    for (bool first : {false, true}) {
      // Derived again for each try, because Paint leaves toggle and shift changed.
      Image g = Derive(c.W, c.H, 3, m, c.turbulence, kind, 30, seed);
      g.toggle = first;
      matched = matched || Paint(g) == screen;
    }
    EXPECT_TRUE(matched) << "member " << m;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, PatternMembersTest,
                         testing::Values(MemberCase{12, 9, 0}, MemberCase{7, 11, 0}, MemberCase{12, 9, 50},
                                         MemberCase{7, 11, 50}),
                         [](const testing::TestParamInfo<MemberCase>& p) {
                           return std::to_string(p.param.W) + "x" + std::to_string(p.param.H) + "_turbulence" +
                                  std::to_string(p.param.turbulence);
                         });

}  // namespace
