/*
 * Reads and switches the modes of one output through XRandR. X11DisplayModes and X11SetDisplayMode
 * both go through WithPrimary, which picks the output, fetches its CRTC and frees the XRandR
 * records when the callback returns. The listing falls back to the screen's present size as its
 * one mode; switching has no fallback and reports false. Frequencies are rounded the same way on
 * both paths, so a listed mode can be found again by its numbers.
 */
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>

#include "display_backend.h"
#include "x11_connection.h"

namespace layer::sys {
namespace {

// Depth 24 is reported as 32 bits per pixel, while 16 stays 16.
std::uint32_t BitsOfDepth(int depth) { return depth >= 24 ? 32u : static_cast<std::uint32_t>(depth); }

// The result points into resources and must not outlive it; null for an unknown id.
const XRRModeInfo* ModeInfo(const XRRScreenResources* resources, RRMode id) {
  for (int i = 0; i < resources->nmode; ++i)
    if (resources->modes[i].id == id) return &resources->modes[i];
  return nullptr;
}

std::uint32_t Frequency(const XRRModeInfo& info) {
  // The dot clock is divided by the pixels of a whole frame, blanking included: 65,000,000 / (1344
  // * 806) is about 60.004, so 60. Interlaced modes send two fields a frame and count double;
  // double-scanned ones draw each line twice and count half.
  const double pixels = static_cast<double>(info.hTotal) * info.vTotal;
  if (pixels <= 0) return 0;
  double hz = static_cast<double>(info.dotClock) / pixels;
  if (info.modeFlags & RR_Interlace) hz *= 2;
  if (info.modeFlags & RR_DoubleScan) hz /= 2;
  return static_cast<std::uint32_t>(std::lround(hz));
}

// The primary output, else the first connected output that drives a CRTC.
RROutput PrimaryOutput(Display* d, XRRScreenResources* resources) {
  // The primary may be unset or switched off; it then matches no usable output and the first
  // usable one is taken.
  const RROutput primary = XRRGetOutputPrimary(d, DefaultRootWindow(d));
  RROutput fallback = 0;
  for (int i = 0; i < resources->noutput; ++i) {
    XRROutputInfo* info = XRRGetOutputInfo(d, resources, resources->outputs[i]);
    if (!info) continue;
    const bool usable = info->connection == RR_Connected && info->crtc != 0;
    XRRFreeOutputInfo(info);
    if (!usable) continue;
    if (resources->outputs[i] == primary) return primary;
    if (!fallback) fallback = resources->outputs[i];
  }
  return fallback;
}

// Outputs and CRTCs came with RandR 1.2.
bool HasRandr12(Display* d) {
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  return XRRQueryExtension(d, &eventBase, &errorBase) && XRRQueryVersion(d, &major, &minor) &&
         (major > 1 || (major == 1 && minor >= 2));
}

// Runs fn with the primary output and its CRTC; false when there is none.
template <typename F>
bool WithPrimary(Display* d, F&& fn) {
  if (!HasRandr12(d)) return false;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
  if (!resources) return false;
  bool done = false;
  if (const RROutput output = PrimaryOutput(d, resources)) {
    XRROutputInfo* out = XRRGetOutputInfo(d, resources, output);
    XRRCrtcInfo* crtc = out ? XRRGetCrtcInfo(d, resources, out->crtc) : nullptr;
    if (out && crtc) {
      fn(resources, output, out, crtc);
      done = true;
    }
    if (crtc) XRRFreeCrtcInfo(crtc);
    if (out) XRRFreeOutputInfo(out);
  }
  XRRFreeScreenResources(resources);
  return done;
}

}  // namespace

std::optional<DisplayModes> X11DisplayModes() {
  std::optional<DisplayModes> result;
  x11::WithDisplay([&](Display* d) {
    const std::uint32_t bits = BitsOfDepth(DefaultDepth(d, DefaultScreen(d)));
    DisplayModes modes;
    const bool found =
        WithPrimary(d, [&](XRRScreenResources* resources, RROutput, XRROutputInfo* out, XRRCrtcInfo* crtc) {
          for (int i = 0; i < out->nmode; ++i) {
            const XRRModeInfo* info = ModeInfo(resources, out->modes[i]);
            if (!info) continue;
            const DisplayMode mode{bits, info->width, info->height, Frequency(*info)};
            // Timings that round to the same rate, such as 59.94 and 60 Hz, appear once.
            if (std::find(modes.modes.begin(), modes.modes.end(), mode) == modes.modes.end())
              modes.modes.push_back(mode);
            // XRandR puts an output's preferred modes first in its list.
            if (i == 0 && out->npreferred > 0) modes.preferred = mode;
          }
          if (const XRRModeInfo* info = ModeInfo(resources, crtc->mode))
            modes.current = {bits, info->width, info->height, Frequency(*info)};
          else
            modes.current = {bits, crtc->width, crtc->height, 0};
        });
    if (!found || modes.modes.empty()) {
      // No RandR outputs: the screen as it is is the only mode.
      const int screen = DefaultScreen(d);
      modes.current = {bits, static_cast<std::uint32_t>(DisplayWidth(d, screen)),
                       static_cast<std::uint32_t>(DisplayHeight(d, screen)), 0};
      modes.modes = {modes.current};
    }
    // A width of 0 means that no preferred mode was found.
    if (modes.preferred.width == 0) modes.preferred = modes.current;
    result = modes;
  });
  return result;
}

// wanted.bits is not looked at: this changes the CRTC's mode and not the screen's depth.
bool X11SetDisplayMode(const DisplayMode& wanted) {
  bool ok = false;
  x11::WithDisplay([&](Display* d) {
    WithPrimary(d, [&](XRRScreenResources* resources, RROutput output, XRROutputInfo* out, XRRCrtcInfo* crtc) {
      RRMode chosen = 0;
      for (int i = 0; i < out->nmode && !chosen; ++i) {
        const XRRModeInfo* info = ModeInfo(resources, out->modes[i]);
        if (info && info->width == wanted.width && info->height == wanted.height &&
            (wanted.frequency <= 1 || Frequency(*info) == wanted.frequency))
          chosen = info->id;
      }
      if (!chosen) return;
      const int screen = DefaultScreen(d);
      const Window root = DefaultRootWindow(d);
      const int oldW = DisplayWidth(d, screen), oldH = DisplayHeight(d, screen);
      // Keeps the reported dots per inch steady: 1024 pixels on 270 mm give about 0.264 mm each,
      // so 800 pixels are reported as 210 mm.
      const double mmPerPixel = oldW > 0 ? static_cast<double>(DisplayWidthMM(d, screen)) / oldW : 0.26;
      auto resize = [&](int w, int h) {
        XRRSetScreenSize(d, root, w, h, static_cast<int>(w * mmPerPixel), static_cast<int>(h * mmPerPixel));
      };
      const int w = static_cast<int>(wanted.width), h = static_cast<int>(wanted.height);
      x11::ClearErrors(d);
      // The screen must hold the CRTC at every moment: grow it first, shrink it last.
      if (w > oldW || h > oldH) resize(std::max(w, oldW), std::max(h, oldH));
      RROutput outputs[] = {output};
      const Status status =
          XRRSetCrtcConfig(d, resources, out->crtc, CurrentTime, 0, 0, chosen, crtc->rotation, outputs, 1);
      // From 1024x768 to 1280x720 the screen first grows to 1280x768 and is cut to 1280x720 here,
      // once the CRTC no longer needs the extra lines.
      if (status == RRSetConfigSuccess && (w != oldW || h != oldH)) resize(w, h);
      // XRRSetScreenSize returns nothing; its failure shows up just as an X error.
      ok = status == RRSetConfigSuccess && !x11::HadError(d);
    });
  });
  return ok;
}

}  // namespace layer::sys
