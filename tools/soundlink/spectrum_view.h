#pragma once
// The picture of the analyser's window: a header line, 16 band bars and the two level meters,
// each bar a column of cells that light from green at the bottom to red at the top, with a
// falling peak mark. The view remembers what it drew last, so that each new frame repaints
// only the cells whose look changed: a bar that holds still costs nothing, and a window
// showing silence is not drawn at all.

#include <array>
#include <memory>
#include <string>

#include "band_analyser.h"
#include "win/gdi.h"

class SpectrumView {
 public:
  SpectrumView();
  SpectrumView(const SpectrumView&) = delete;
  SpectrumView& operator=(const SpectrumView&) = delete;
  ~SpectrumView();

  // Fits the picture to a client area of this size; a new size needs a PaintAll.
  void Layout(int width, int height);
  // Takes the newest levels and header line for the next picture (peaks fall a step each call).
  void Advance(const SoundFrame& frame, const std::string& header);
  // True when the next picture differs from the one drawn last.
  bool Changed() const;
  // True when only a PaintAll can bring the picture up to date (nothing drawn yet, or a new
  // size since).
  bool NeedsPaintAll() const { return !painted_; }

  // Draws the whole picture.
  void PaintAll(HDC dc);
  // Draws what changed since the picture drawn last: the header line and the cells whose
  // colour or peak mark differ.
  void PaintChanges(HDC dc);

  // Bar i: bands 0..15, then the left and right meters.
  static constexpr int BarCount = BandCount + 2;
  // The client-area box of bar i (its cells and the gaps between them).
  RECT BarBox(int i) const;

 private:
  // How a bar looks: its lit cells from the bottom, and the cell holding the peak mark (-1: none).
  struct BarLook {
    int lit = 0;
    int peak = -1;
    bool operator==(const BarLook&) const = default;
  };

  struct Brushes;

  void PaintHeader(HDC dc) const;
  void PaintCells(HDC dc, int bar, int from, int to, const BarLook& look) const;
  BarLook LookOf(float value, float peak) const;

  std::unique_ptr<Brushes> brushes_;
  int width_ = 0, height_ = 0;
  int bottom_ = 0, segments_ = 0, pitch_ = 0, meterLeft_ = 0;
  bool painted_ = false;

  std::array<float, BarCount> values_{};
  std::array<float, BarCount> peaks_{};
  std::array<BarLook, BarCount> want_{};
  std::string wantHeader_;
  std::array<BarLook, BarCount> shown_{};
  std::string shownHeader_;
};
