#include "spectrum_view.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMargin = 10;
constexpr int kHeader = 26;
constexpr int kFooter = 18;
constexpr int kCell = 5;  // a lit cell of a bar and the gap row above it
constexpr int kMeterWidth = 8;
constexpr int kMeterPitch = 10;
constexpr int kMeterGap = 12;                         // between the bands and the meters
constexpr int kMeters = 2 * kMeterPitch + kMeterGap;  // the meters' share of the width
constexpr float kPeakFall = 0.012f;                   // a peak's fall each frame

constexpr COLORREF kBackground = RGB(14, 16, 26);
constexpr COLORREF kUnlit = RGB(30, 34, 50);
constexpr COLORREF kText = RGB(150, 160, 185);
constexpr COLORREF kPeak = RGB(235, 240, 255);

constexpr int kZones = 10;  // colour steps from the bottom of a bar to its top

// Green at the bottom of a bar, through yellow, to red at its top.
COLORREF ZoneColour(int zone) {
  const float height = static_cast<float>(zone) / (kZones - 1);
  const auto mix = [](int a, int b, float t) {
    return static_cast<BYTE>(static_cast<float>(a) + static_cast<float>(b - a) * t);
  };
  if (height < 0.6f) {
    const float t = height / 0.6f;
    return RGB(mix(40, 240, t), mix(200, 220, t), mix(120, 60, t));
  }
  const float t = (height - 0.6f) / 0.4f;
  return RGB(mix(240, 250, t), mix(220, 60, t), mix(60, 50, t));
}

void Fill(HDC dc, int left, int top, int right, int bottom, HBRUSH brush) {
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
}

void Text(HDC dc, int x, int y, const std::string& text) {
  TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

std::string BandLabel(int k) {
  const double hz = BandEdgeHz(k);
  if (hz < 1000) return std::to_string(static_cast<int>(hz + 0.5));
  char buf[16];
  std::snprintf(buf, sizeof buf, hz < 10000 ? "%.1fk" : "%.0fk", hz / 1000);
  return buf;
}

}  // namespace

// The brushes of the picture, made once per view.
struct SpectrumView::Brushes {
  Brushes() {
    for (int z = 0; z < kZones; ++z) zone[z] = CreateSolidBrush(ZoneColour(z));
    background = CreateSolidBrush(kBackground);
    unlit = CreateSolidBrush(kUnlit);
    peak = CreateSolidBrush(kPeak);
  }
  Brushes(const Brushes&) = delete;
  Brushes& operator=(const Brushes&) = delete;
  ~Brushes() {
    for (HBRUSH b : zone) DeleteObject(b);
    DeleteObject(background);
    DeleteObject(unlit);
    DeleteObject(peak);
  }
  std::array<HBRUSH, kZones> zone{};
  HBRUSH background, unlit, peak;
};

SpectrumView::SpectrumView() : brushes_(std::make_unique<Brushes>()) {}
SpectrumView::~SpectrumView() = default;

void SpectrumView::Layout(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  bottom_ = height - kFooter;
  segments_ = std::max(0, (bottom_ - kHeader) / kCell);
  pitch_ = std::max(3, (width - 2 * kMargin - kMeters) / BandCount);
  meterLeft_ = kMargin + BandCount * pitch_ + kMeterGap;
  painted_ = false;
  // The cells are counted anew for the new height.
  for (int i = 0; i < BarCount; ++i) want_[i] = LookOf(values_[i], peaks_[i]);
}

SpectrumView::BarLook SpectrumView::LookOf(float value, float peak) const {
  BarLook look;
  if (segments_ < 1) return look;
  const auto segments = static_cast<float>(segments_);
  look.lit = std::clamp(static_cast<int>(value * segments + 0.5f), 0, segments_);
  if (peak > 0.0f) look.peak = std::min(segments_ - 1, static_cast<int>(peak * segments));
  return look;
}

void SpectrumView::Advance(const SoundFrame& frame, const std::string& header) {
  wantHeader_ = header;
  for (int i = 0; i < BarCount; ++i) {
    float& value = values_[i];
    if (i < BandCount)
      value = std::max(frame.leftBands[i], frame.rightBands[i]);
    else
      value = i == BandCount ? frame.left : frame.right;
    peaks_[i] = std::max(value, peaks_[i] - kPeakFall);
    want_[i] = LookOf(value, peaks_[i]);
  }
}

bool SpectrumView::Changed() const { return !painted_ || want_ != shown_ || wantHeader_ != shownHeader_; }

RECT SpectrumView::BarBox(int i) const {
  const int left = i < BandCount ? kMargin + i * pitch_ : meterLeft_ + (i - BandCount) * kMeterPitch;
  const int right = i < BandCount ? left + pitch_ - 2 : left + kMeterWidth;
  return RECT{left, bottom_ - segments_ * kCell, right, bottom_};
}

// Cell s of a bar covers the rows [bottom - (s + 1) * kCell, bottom - s * kCell): a gap row of
// background, then its colour. The peak mark is the first coloured row of its cell.
void SpectrumView::PaintCells(HDC dc, int bar, int from, int to, const BarLook& look) const {
  const RECT box = BarBox(bar);
  for (int s = from; s < to; ++s) {
    const int top = bottom_ - (s + 1) * kCell + 1, bottom = bottom_ - s * kCell;
    HBRUSH colour = s < look.lit ? brushes_->zone[s * kZones / segments_] : brushes_->unlit;
    if (s == look.peak) {
      Fill(dc, box.left, top, box.right, top + 1, brushes_->peak);
      Fill(dc, box.left, top + 1, box.right, bottom, colour);
    } else {
      Fill(dc, box.left, top, box.right, bottom, colour);
    }
  }
}

void SpectrumView::PaintHeader(HDC dc) const {
  Fill(dc, 0, 0, width_, kHeader, brushes_->background);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kText);
  Text(dc, kMargin, 6, wantHeader_);
}

void SpectrumView::PaintAll(HDC dc) {
  Fill(dc, 0, kHeader, width_, height_, brushes_->background);
  PaintHeader(dc);
  shownHeader_ = wantHeader_;
  shown_ = want_;
  painted_ = true;
  if (segments_ < 1) return;
  for (int k = 0; k < BandCount; k += 4) Text(dc, BarBox(k).left, bottom_ + 2, BandLabel(k));
  Text(dc, meterLeft_, bottom_ + 2, "L R");
  for (int i = 0; i < BarCount; ++i) PaintCells(dc, i, 0, segments_, want_[i]);
}

void SpectrumView::PaintChanges(HDC dc) {
  if (!painted_) {
    PaintAll(dc);
    return;
  }
  if (wantHeader_ != shownHeader_) {
    PaintHeader(dc);
    shownHeader_ = wantHeader_;
  }
  for (int i = 0; i < BarCount; ++i) {
    const BarLook& was = shown_[i];
    const BarLook& now = want_[i];
    if (was == now) continue;
    // The cells between the old and the new top change colour; the old and new peak cells
    // change their mark.
    PaintCells(dc, i, std::min(was.lit, now.lit), std::max(was.lit, now.lit), now);
    for (int s : {was.peak, now.peak}) {
      const bool repainted = s >= std::min(was.lit, now.lit) && s < std::max(was.lit, now.lit);
      if (s >= 0 && !repainted) PaintCells(dc, i, s, s + 1, now);
    }
    shown_[i] = now;
  }
}
