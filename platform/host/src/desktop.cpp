// The desktop picture under saver windows: the screen as it was at start, or headless a picture
// of SAVERS_DESKTOP or one of our own.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cmath>
#include <vector>

#include "desktop_source.h"
#include "host/app.h"
#include "layer/automation.h"
#include "layer/host.h"

namespace layer::host::detail {
namespace {

Picture FromImage(const QImage& source, QSize size) {
  const QImage image =
      source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
  Picture picture;
  picture.width = image.width();
  picture.height = image.height();
  picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < picture.width; ++x)
      picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)] =
          row[x] & 0x00FFFFFFu;
  }
  return picture;
}

// A calm diagonal gradient from deep teal to dusk blue with soft diagonal bands, so that
// creatures that look at the pixels under them find varied colours. A band depends on x - y
// only, so each is computed once per diagonal rather than once per pixel.
Picture Generated(QSize size) {
  Picture picture;
  picture.width = size.width();
  picture.height = size.height();
  picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  const double span = std::max(1, picture.width + picture.height);
  // bands[x - y + height - 1] for every diagonal.
  std::vector<double> bands(static_cast<size_t>(std::max(0, picture.width + picture.height - 1)));
  for (size_t i = 0; i < bands.size(); ++i)
    bands[i] = 0.5 + 0.5 * std::sin((static_cast<int>(i) - (picture.height - 1)) * 0.02);
  for (int y = 0; y < picture.height; ++y) {
    std::uint32_t* row = picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width);
    const double* band = bands.data() + (picture.height - 1 - y);
    for (int x = 0; x < picture.width; ++x) {
      const double t = (x + y) / span;
      const auto r = static_cast<std::uint32_t>(20 + 60 * t + 20 * band[x]);
      const auto g = static_cast<std::uint32_t>(100 - 40 * t + 25 * band[x]);
      const auto b = static_cast<std::uint32_t>(110 + 90 * t + 20 * band[x]);
      row[x] = (std::min<std::uint32_t>(r, 255) << 16) | (std::min<std::uint32_t>(g, 255) << 8) |
               std::min<std::uint32_t>(b, 255);
    }
  }
  return picture;
}

Picture Capture() {
  const QSize size = ScreenSize();
  if (!Headless()) {
    // Under a daemon the screen is already blank: its snapshot is the desktop.
    const QImage snapshot = DaemonSnapshot();
    if (!snapshot.isNull()) return FromImage(snapshot, size);
    // On Wayland the toolkit cannot grab the screen; the compositor may copy it.
    const QImage copy = CompositorSnapshot();
    if (!copy.isNull()) return FromImage(copy, size);
  }
  if (!Headless() && OnGuiThread()) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QPixmap shot = screen->grabWindow(0);
      if (!shot.isNull()) return FromImage(shot.toImage(), size);
    }
  }
  if (auto file = automation::Var("SAVERS_DESKTOP")) {
    QImage image;
    if (image.load(QString::fromLocal8Bit(file->c_str()))) return FromImage(image, size);
    std::fprintf(stderr, "savers: SAVERS_DESKTOP %s is not a picture; using the generated one\n", file->c_str());
  }
  return Generated(size);
}

}  // namespace
}  // namespace layer::host::detail

namespace layer::host {

BITMAPINFO DibHeaderOf(const Picture& picture) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

const Picture& DesktopPicture() {
  static const Picture picture = detail::Capture();
  return picture;
}

}  // namespace layer::host
