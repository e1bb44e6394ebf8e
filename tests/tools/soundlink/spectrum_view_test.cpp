// The analyser window's picture: painting only what changed must give the same picture as
// painting it whole, and a picture that holds still must not be drawn again.

#include "spectrum_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "layer/display.h"

namespace {

namespace gfx = layer::gfx;

constexpr int kWidth = 420, kHeight = 190;

// A window's display and a DC on it.
struct Canvas {
  Canvas()
      : display(gfx::CreateDisplay(kWidth, kHeight, gfx::DisplayKind::TrueColor)), dc(gfx::CreateDisplayDC(display)) {}
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas() { gfx::ReleaseDisplayDC(dc); }
  std::vector<std::uint32_t> Pixels() const { return gfx::TakeSnapshot(*display).pixels; }
  gfx::DirtyRect Changes() const { return gfx::TakeChanges(*display).value().Bounds(); }
  std::shared_ptr<gfx::Display> display;
  HDC dc;
};

SoundFrame Level(float value) {
  SoundFrame f;
  f.left = f.right = value;
  f.leftBands.fill(value);
  f.rightBands.fill(value);
  return f;
}

// Frames like music: bands that jump up and fall back, now and then a frame held for a while.
std::vector<SoundFrame> Music(int count) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> level(0.0f, 1.0f);
  std::vector<SoundFrame> frames;
  SoundFrame f;
  for (int i = 0; i < count; ++i) {
    if (i % 9 < 6) {
      for (int k = 0; k < BandCount; ++k) {
        f.leftBands[k] = level(random) < 0.3f ? level(random) : f.leftBands[k] * 0.8f;
        f.rightBands[k] = f.leftBands[k] * 0.9f;
      }
      f.left = level(random);
      f.right = f.left * 0.5f;
    }
    frames.push_back(f);
  }
  frames.push_back(SoundFrame{});  // and silence while the peaks fall
  for (int i = 0; i < 30; ++i) frames.push_back(SoundFrame{});
  return frames;
}

TEST(SpectrumView, PaintingTheChangesGivesTheWholePicture) {
  Canvas live, whole;
  SpectrumView liveView, wholeView;
  liveView.Layout(kWidth, kHeight);
  wholeView.Layout(kWidth, kHeight);
  liveView.PaintAll(live.dc);
  int frame = 0;
  for (const SoundFrame& f : Music(120)) {
    const std::string header = frame < 50 ? "Listening to the desktop" : "A title - An artist";
    liveView.Advance(f, header);
    wholeView.Advance(f, header);
    liveView.PaintChanges(live.dc);
    if (++frame % 20 == 0) {
      wholeView.PaintAll(whole.dc);
      ASSERT_EQ(live.Pixels(), whole.Pixels()) << "after frame " << frame;
    }
  }
}

TEST(SpectrumView, APictureThatHoldsStillIsNotDrawnAgain) {
  Canvas canvas;
  SpectrumView view;
  view.Layout(kWidth, kHeight);
  EXPECT_TRUE(view.NeedsPaintAll());
  for (float value : {0.0f, 0.5f}) {
    view.Advance(Level(value), "Playing");
    view.PaintChanges(canvas.dc);
    (void)canvas.Changes();
    // The same levels again (the peaks sit on them): nothing to draw.
    view.Advance(Level(value), "Playing");
    EXPECT_FALSE(view.Changed()) << value;
    view.PaintChanges(canvas.dc);
    EXPECT_TRUE(canvas.Changes().empty()) << value;
  }
  // A level that moves less than a cell does not show either.
  view.Advance(Level(0.501f), "Playing");
  EXPECT_FALSE(view.Changed());
}

TEST(SpectrumView, OneBandThatMovesRedrawsOnlyItsBar) {
  Canvas canvas;
  SpectrumView view;
  view.Layout(kWidth, kHeight);
  view.Advance(Level(0.3f), "Playing");
  view.PaintAll(canvas.dc);
  (void)canvas.Changes();
  for (int band : {0, 7, BandCount - 1}) {
    SoundFrame f = Level(0.3f);
    f.leftBands[band] = 0.9f;
    view.Advance(f, "Playing");
    view.PaintChanges(canvas.dc);
    const gfx::DirtyRect changed = canvas.Changes();
    const RECT bar = view.BarBox(band);
    ASSERT_FALSE(changed.empty());
    EXPECT_GE(changed.left, bar.left);
    EXPECT_LE(changed.right, bar.right);
    EXPECT_GE(changed.top, bar.top);
    EXPECT_LE(changed.bottom, bar.bottom);
    // Let the peak fall back to the level before the next band.
    for (int i = 0; i < 100; ++i) {
      view.Advance(Level(0.3f), "Playing");
      view.PaintChanges(canvas.dc);
    }
    (void)canvas.Changes();
  }
}

TEST(SpectrumView, ANewSizeAsksForAWholePicture) {
  Canvas canvas;
  SpectrumView view;
  view.Layout(kWidth, kHeight);
  view.Advance(Level(0.4f), "Playing");
  view.PaintAll(canvas.dc);
  EXPECT_FALSE(view.NeedsPaintAll());
  view.Layout(kWidth, kHeight);
  EXPECT_FALSE(view.NeedsPaintAll());
  view.Layout(kWidth - 40, kHeight - 30);
  EXPECT_TRUE(view.NeedsPaintAll());
  EXPECT_TRUE(view.Changed());
  // Too small for a single cell: the view still paints without drawing outside.
  view.Layout(30, 20);
  view.PaintAll(canvas.dc);
  view.Advance(Level(1.0f), "Playing");
  view.PaintChanges(canvas.dc);
}

}  // namespace
