// The window's display and presenting it: converting the palette display through its current
// hardware table, or copying the true-colour surface, into the host's 32-bit image.

#include <algorithm>
#include <atomic>
#include <chrono>

#include "convert.h"
#include "display_impl.h"

namespace layer::gfx {

namespace {

std::atomic<int> gScreenWidth{1024};
std::atomic<int> gScreenHeight{768};
std::atomic<DisplayKind> gScreenKind{DisplayKind::TrueColor};
std::atomic<bool> gScreenSet{false};
std::atomic<void (*)()> gToolkitStarter{nullptr};

// The screen is known once the toolkit runs; asked before that, start it.
void EnsureScreen() {
  if (!gScreenSet.load()) StartToolkit();
}

void ConvertRows(const Surface& s, const Box& box, std::uint32_t* out, int outPitch) {
  const int width = box.right - box.left;
  if (s.format == PixelFormat::Rgb32) {
    for (int y = box.top; y < box.bottom; ++y) {
      const std::uint32_t* src = s.words.data() + static_cast<std::size_t>(y) * s.pitch + box.left;
      std::uint32_t* dst = out + static_cast<std::size_t>(y) * (outPitch / 4) + box.left;
      for (int x = 0; x < width; ++x) dst[x] = src[x] | 0xff000000u;
    }
    return;
  }
  const IndexTable table(s.colours);
  for (int y = box.top; y < box.bottom; ++y) {
    const std::uint8_t* src = s.bytes.data() + static_cast<std::size_t>(y) * s.pitch + box.left;
    std::uint32_t* dst = out + static_cast<std::size_t>(y) * (outPitch / 4) + box.left;
    table.ConvertRow(src, dst, width);
  }
}

}  // namespace

Display::Display(int width, int height, DisplayKind k)
    : kind(k),
      surface(Surface::Make(width, height, k == DisplayKind::Palette8 ? PixelFormat::Index8 : PixelFormat::Rgb32)) {}

ScreenSize CurrentScreenSize() {
  EnsureScreen();
  return {gScreenWidth.load(), gScreenHeight.load()};
}

DisplayKind CurrentScreenKind() {
  EnsureScreen();
  return gScreenKind.load();
}

void SetToolkitStarter(void (*start)()) { gToolkitStarter = start; }

void StartToolkit() {
  if (auto start = gToolkitStarter.load()) start();
}

void SetScreen(int width, int height, DisplayKind kind) {
  gScreenWidth = std::clamp(width, 1, kMaxSurfaceSide);
  gScreenHeight = std::clamp(height, 1, kMaxSurfaceSide);
  gScreenKind = kind;
  gScreenSet = true;
}

std::shared_ptr<Display> CreateDisplay(int width, int height, DisplayKind kind) {
  if (width < 0 || height < 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return nullptr;
  return std::make_shared<Display>(width, height, kind);
}

DirtyRect Present(Display& display, std::uint32_t* out, int outPitch) {
  Box box;
  {
    std::lock_guard lock(display.mutex);
    Surface& s = display.surface;
    if (!out || outPitch < s.width * 4 || outPitch % 4 != 0) return {};
    box = s.dirty;
    if (display.kind == DisplayKind::Palette8 && display.tableChanged) box = s.Bounds();
    box = Intersect(box, s.Bounds());
    ConvertRows(s, box, out, outPitch);
    s.dirty = {};
    display.tableChanged = false;
    ++display.presents;
  }
  display.presented.notify_all();
  return {box.left, box.top, box.right, box.bottom};
}

bool WaitForNextPresent(Display& display, int timeoutMs) {
  std::unique_lock lock(display.mutex);
  const std::uint64_t seen = display.presents;
  return display.presented.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return display.presents != seen; });
}

int DisplayWidth(const Display& display) { return display.surface.width; }
int DisplayHeight(const Display& display) { return display.surface.height; }
DisplayKind KindOf(const Display& display) { return display.kind; }

}  // namespace layer::gfx
