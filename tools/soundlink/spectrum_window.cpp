#include "spectrum_window.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "win/gdi.h"

volatile std::sig_atomic_t EndRequested = 0;

namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 40;  // 25 pictures a second
constexpr int kMargin = 10;
constexpr int kHeader = 26;
constexpr int kFooter = 18;
constexpr int kCell = 5;  // a lit segment of a bar and the gap above it
constexpr float kPeakFall = 0.012f;

constexpr COLORREF kBackground = RGB(14, 16, 26);
constexpr COLORREF kUnlit = RGB(30, 34, 50);
constexpr COLORREF kText = RGB(150, 160, 185);
constexpr COLORREF kPeak = RGB(235, 240, 255);

constexpr int kZones = 10;  // colour steps from the bottom of a bar to its top

Capture* TheCapture = nullptr;
std::array<float, BandCount + 2> Peaks{};  // the bands, then left and right
SoundFrame Shown;                          // the frame painted last
bool ShownAny = false;
std::string ShownHeader;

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

// The brushes of one picture, made once.
struct Brushes {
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

void Fill(HDC dc, int left, int top, int right, int bottom, HBRUSH brush) {
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
}

// One bar from `bottom` up to `top` in `segments` cells of kCell pixels; `value` and `peak` in
// 0..1. The cells' gaps are cut afterwards, across all bars at once.
void DrawBar(HDC dc, const Brushes& brushes, int left, int right, int bottom, int segments, float value, float peak) {
  const int lit = std::clamp(static_cast<int>(value * static_cast<float>(segments) + 0.5f), 0, segments);
  for (int s = 0; s < lit;) {
    const int zone = s * kZones / segments;
    int end = s;
    while (end < lit && end * kZones / segments == zone) ++end;
    Fill(dc, left, bottom - end * kCell, right, bottom - s * kCell, brushes.zone[zone]);
    s = end;
  }
  Fill(dc, left, bottom - segments * kCell, right, bottom - lit * kCell, brushes.unlit);
  const int p = std::min(segments - 1, static_cast<int>(peak * static_cast<float>(segments)));
  if (peak > 0.0f) Fill(dc, left, bottom - (p + 1) * kCell, right, bottom - (p + 1) * kCell + 2, brushes.peak);
}

void Text(HDC dc, int x, int y, const std::string& text) { TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size())); }

std::string BandLabel(int k) {
  const double hz = BandEdgeHz(k);
  if (hz < 1000) return std::to_string(static_cast<int>(hz + 0.5));
  char buf[16];
  std::snprintf(buf, sizeof buf, hz < 10000 ? "%.1fk" : "%.0fk", hz / 1000);
  return buf;
}

// The line above the bars: what plays, else what the capture is doing.
std::string HeaderText() {
  const InfoLines info = TheCapture->Info();
  if (info.line1.empty()) return TheCapture->Status();
  return info.line1 + (info.line2.empty() ? "" : " - " + info.line2);
}

void Paint(HWND hwnd, HDC dc) {
  static const Brushes brushes;
  RECT client{};
  GetClientRect(hwnd, &client);
  Fill(dc, 0, 0, client.right, client.bottom, brushes.background);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kText);

  const SoundFrame frame = TheCapture->Latest();
  Shown = frame;
  ShownAny = true;
  ShownHeader = HeaderText();
  Text(dc, kMargin, 6, ShownHeader);

  const int top = kHeader, bottom = client.bottom - kFooter;
  const int segments = (bottom - top) / kCell;
  if (segments < 1) return;
  const int meters = 2 * 10 + 12;  // two level meters and the gap before them
  const int width = client.right - 2 * kMargin - meters;
  const int pitch = std::max(3, width / BandCount);
  for (int k = 0; k < BandCount; ++k) {
    const float v = std::max(frame.leftBands[k], frame.rightBands[k]);
    Peaks[k] = std::max(v, Peaks[k] - kPeakFall);
    const int x = kMargin + k * pitch;
    DrawBar(dc, brushes, x, x + pitch - 2, bottom, segments, v, Peaks[k]);
    if (k % 4 == 0) Text(dc, x, bottom + 2, BandLabel(k));
  }
  const int meterLeft = kMargin + BandCount * pitch + 12;
  const float levels[2] = {frame.left, frame.right};
  for (int c = 0; c < 2; ++c) {
    Peaks[BandCount + c] = std::max(levels[c], Peaks[BandCount + c] - kPeakFall);
    const int x = meterLeft + c * 10;
    DrawBar(dc, brushes, x, x + 8, bottom, segments, levels[c], Peaks[BandCount + c]);
  }
  // The gap above every cell, across the bars and the meters.
  for (int s = 1; s <= segments; ++s) Fill(dc, kMargin, bottom - s * kCell, meterLeft + 18, bottom - s * kCell + 1, brushes.background);
  Text(dc, meterLeft, bottom + 2, "L R");
}

// True when the picture would change: new levels, or peaks still falling.
bool NeedsPaint() {
  const SoundFrame frame = TheCapture->Latest();
  if (!ShownAny || frame.left != Shown.left || frame.right != Shown.right || frame.leftBands != Shown.leftBands ||
      frame.rightBands != Shown.rightBands || HeaderText() != ShownHeader)
    return true;
  return std::any_of(Peaks.begin(), Peaks.end(), [](float p) { return p > 0.0f; });
}

LRESULT CALLBACK SpectrumProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: SetTimer(hwnd, kTickTimer, kTickMs, nullptr); return 0;
    case WM_TIMER:
      if (EndRequested || TheCapture->Ended()) {
        DestroyWindow(hwnd);
        return 0;
      }
      if (NeedsPaint()) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND: return 1;  // the picture covers the whole client area
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Paint(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      KillTimer(hwnd, kTickTimer);
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

HWND CreateSpectrumWindow(Capture& capture, bool minimised) {
  TheCapture = &capture;
  WNDCLASSA cls{};
  cls.lpfnWndProc = SpectrumProc;
  cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  cls.lpszClassName = AnalyserWindowClass;
  if (!RegisterClassA(&cls)) return nullptr;
  HWND hwnd = CreateWindowExA(0, AnalyserWindowClass, "SoundLink", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              420, 220, nullptr, nullptr, nullptr, nullptr);
  if (hwnd == nullptr) return nullptr;
  ShowWindow(hwnd, minimised ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  return hwnd;
}
