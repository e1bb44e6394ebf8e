// Presenting the palette display against a plain memcpy of the 32-bit result (the ratio is
// the "vs_memcpy" counter; the goal is at most 1.5), and fill rates of the rasterizer.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "layer/display.h"
#include "palette_screen.h"
#include "win/gdi.h"

namespace {

using Clock = std::chrono::steady_clock;
using layer::gfx::DisplayKind;

// A screen with a picture that uses every index.
struct Screen : bench::PaletteScreen {
  Screen(int w, int h, DisplayKind kind) : PaletteScreen(w, h, kind) { DrawEveryIndex(); }
};

// Each iteration makes one untimed change, then times layer::gfx::Present and the memcpy as two
// adjoining intervals summed apart. The library's own iteration time spans both, so the cost of
// presenting alone is in present_ms.
void Present(benchmark::State& state, DisplayKind kind) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Screen screen(w, h, kind);
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(w) * h), copy(frame.size());
  double presentSeconds = 0, memcpySeconds = 0;
  for (auto _ : state) {
    // A palette step (or, for true colour, one full-screen fill) makes the whole display due.
    state.PauseTiming();
    if (kind == DisplayKind::Palette8) {
      // peRed is a byte and wraps from 255 to 0, so the palette differs from the last one at each
      // iteration, however many run.
      screen.entries[0].peRed++;
      AnimatePalette(screen.palette, 0, 236, screen.entries.data());
    } else {
      // DSTINVERT needs neither brush nor source and changes every pixel each time; a second pass
      // brings the picture back.
      PatBlt(screen.dc, 0, 0, w, h, DSTINVERT);
    }
    state.ResumeTiming();
    const auto t0 = Clock::now();
    // The last argument is a row in bytes: 1920 pixels of 4 bytes make 7680.
    const auto rect = layer::gfx::Present(*screen.display, frame.data(), w * 4);
    const auto t1 = Clock::now();
    std::memcpy(copy.data(), frame.data(), frame.size() * 4);
    // Nothing reads copy, so this barrier keeps the compiler from dropping the memcpy; it stands
    // before t2 so that the writes fall inside the interval.
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(rect);
    presentSeconds += std::chrono::duration<double>(t1 - t0).count();
    memcpySeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["present_ms"] = presentSeconds * 1e3 / static_cast<double>(state.iterations());
  state.counters["memcpy_ms"] = memcpySeconds * 1e3 / static_cast<double>(state.iterations());
  // A ratio of sums, not a mean of ratios: 30 ms of presenting against 20 ms of copying gives 1.5.
  state.counters["vs_memcpy"] = presentSeconds / memcpySeconds;
  // The cast comes first so that the product is 64-bit: at 1920x1080 an iteration is 8,294,400
  // bytes, and 259 of them already pass the 32-bit limit.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * w * h * 4);
}

void BM_PresentPalette(benchmark::State& state) { Present(state, DisplayKind::Palette8); }
void BM_PresentTrueColor(benchmark::State& state) { Present(state, DisplayKind::TrueColor); }
BENCHMARK(BM_PresentPalette)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentTrueColor)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// Fill rates: pixels written per second, on the palette display (kind 0) or true colour (1).
DisplayKind KindArg(const benchmark::State& state) {
  return state.range(0) == 0 ? DisplayKind::Palette8 : DisplayKind::TrueColor;
}

void BM_PolygonFill(benchmark::State& state) {
  Screen screen(1920, 1080, KindArg(state));
  HBRUSH b = CreateSolidBrush(PALETTEINDEX(40));
  SelectObject(screen.dc, b);
  // Without an outline only the filling is timed.
  SelectObject(screen.dc, GetStockObject(NULL_PEN));
  // Joined in this order the edges cross, so a row can meet four of them, as at y = 600.
  const POINT star[] = {{960, 40}, {1300, 1040}, {400, 400}, {1520, 400}, {620, 1040}};
  for (auto _ : state) Polygon(screen.dc, star, 5);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 480000);  // about the star's area
  // A GDI object must not be deleted while a DC holds it, so a stock one takes its place first;
  // the benches below end the same way.
  SelectObject(screen.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(b);
}
BENCHMARK(BM_PolygonFill)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EllipseFill(benchmark::State& state) {
  Screen screen(1920, 1080, KindArg(state));
  HBRUSH b = CreateSolidBrush(PALETTEINDEX(40));
  SelectObject(screen.dc, b);
  // No NULL_PEN is selected here, so the DC's current pen takes part in the time, unlike in
  // BM_PolygonFill.
  for (auto _ : state) Ellipse(screen.dc, 360, 40, 1560, 1040);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 942000);  // pi * 600 * 500
  SelectObject(screen.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(b);
}
BENCHMARK(BM_EllipseFill)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WideBezier(benchmark::State& state) {
  Screen screen(1920, 1080, KindArg(state));
  HPEN pen = CreatePen(PS_SOLID, 12, PALETTEINDEX(90));
  SelectObject(screen.dc, pen);
  // One cubic: start, two control points, end. The controls lie above and below the screen, but
  // the curve stays on it (y is about 469 at t = 0.3).
  const POINT curve[] = {{100, 900}, {400, -200}, {1500, 1300}, {1800, 100}};
  for (auto _ : state) PolyBezier(screen.dc, curve, 4);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 12 * 2400);  // width x length
  SelectObject(screen.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}
BENCHMARK(BM_WideBezier)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WideLineXor(benchmark::State& state) {
  Screen screen(1920, 1080, KindArg(state));
  HPEN pen = CreatePen(PS_SOLID, 9, PALETTEINDEX(90));
  SelectObject(screen.dc, pen);
  SetROP2(screen.dc, R2_XORPEN);
  for (auto _ : state) {
    // LineTo leaves the current position at its end point, so without this move every line after
    // the first would have no length.
    MoveToEx(screen.dc, 10, 20, nullptr);
    LineTo(screen.dc, 1900, 1050);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 9 * 2140);
  SelectObject(screen.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}
BENCHMARK(BM_WideLineXor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
