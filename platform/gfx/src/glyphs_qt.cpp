// Glyphs from Qt's font engine, painted into an 8-bit image with antialiasing off. Needs a
// QGuiApplication; when the process has none yet, the installed starter makes it (the host's,
// with widgets), or else a plain one is made here, offscreen when there is no display. Calls are serialised: Qt's font
// objects are not shared between threads.

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstring>
#include <mutex>

#include "display_impl.h"
#include "glyphs.h"

namespace layer::gfx {

namespace {

std::mutex gTextMutex;
constexpr int kMaxInkWidth = 32767;  // the widest image the raster painter draws into

bool EnsureApplication() {
  if (!QCoreApplication::instance()) StartToolkit();
  if (QCoreApplication::instance()) return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  static int argc = 1;
  static char name[] = "savers";
  static char* argv[] = {name, nullptr};
  // Kept for the life of the process (the instance pointer reaches it): destroying it at exit
  // would run after Qt's own statics are gone.
  new QGuiApplication(argc, argv);
  return true;
}

QString FamilyFor(const LOGFONTA& f) {
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, f.lfFaceName, LF_FACESIZE);
  const QString name = QString::fromLatin1(face).toLower();
  const bool fixed = (f.lfPitchAndFamily & 0x3) == FIXED_PITCH || (f.lfPitchAndFamily & 0xf0) == FF_MODERN ||
                     name.contains("courier") || name.contains("fixed") || name.contains("terminal") ||
                     name.contains("mono");
  if (fixed) return QStringLiteral("DejaVu Sans Mono");
  if ((f.lfPitchAndFamily & 0xf0) == FF_ROMAN || name.contains("times") || name.contains("serif")) {
    return name.contains("sans") ? QStringLiteral("DejaVu Sans") : QStringLiteral("DejaVu Serif");
  }
  return QStringLiteral("DejaVu Sans");
}

QFont MakeFont(const LOGFONTA& f) {
  QFont font(FamilyFor(f));
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setWeight(f.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(f.lfItalic != 0);
  font.setUnderline(f.lfUnderline != 0);
  font.setStrikeOut(f.lfStrikeOut != 0);
  const int h = f.lfHeight == 0 ? 13 : f.lfHeight;
  if (h < 0) {
    font.setPixelSize(h < -1000 ? 1000 : -h);  // character height
  } else {
    // Cell height: the largest size whose ascent + descent fits.
    int px = std::clamp(h, 1, 1000);
    font.setPixelSize(px);
    while (px > 1 && QFontMetrics(font).height() > h) font.setPixelSize(--px);
  }
  return font;
}

QString ToQString(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

FontMetrics MeasureFont(const LOGFONTA& font) {
  std::lock_guard lock(gTextMutex);
  if (!EnsureApplication()) return {};
  const QFont f = MakeFont(font);
  const QFontMetrics m(f);
  FontMetrics out;
  out.ascent = m.ascent();
  out.descent = m.descent();
  out.height = out.ascent + out.descent;
  out.internalLeading = std::max(0, out.height - f.pixelSize());
  out.aveWidth = m.averageCharWidth();
  out.maxWidth = m.maxWidth();
  return out;
}

int TextAdvance(const LOGFONTA& font, std::string_view text) {
  std::lock_guard lock(gTextMutex);
  if (!EnsureApplication()) return 0;
  return QFontMetrics(MakeFont(font)).horizontalAdvance(ToQString(text));
}

InkMask RenderText(const LOGFONTA& font, std::string_view text) {
  std::lock_guard lock(gTextMutex);
  InkMask out;
  if (!EnsureApplication() || text.empty()) return out;
  const QFont f = MakeFont(font);
  const QFontMetrics m(f);
  const QString s = ToQString(text);
  out.width = m.horizontalAdvance(s);
  out.height = m.ascent() + m.descent();
  const QRect ink = m.boundingRect(s);
  out.left = std::min(0, ink.left());
  const int right = std::max(out.width, ink.right() + 1);
  // Ink further right than the painter can address is not rendered (no surface is that wide).
  out.maskWidth = std::min(right - out.left, kMaxInkWidth);
  if (out.maskWidth <= 0 || out.height <= 0) return out;
  QImage image(out.maskWidth, out.height, QImage::Format_Grayscale8);
  if (image.isNull()) {
    out.maskWidth = 0;
    return out;
  }
  image.fill(0);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(f);
    painter.setPen(Qt::white);
    painter.drawText(-out.left, m.ascent(), s);
  }
  out.ink.resize(static_cast<std::size_t>(out.maskWidth) * out.height);
  for (int y = 0; y < out.height; ++y) {
    const uchar* row = image.constScanLine(y);
    for (int x = 0; x < out.maskWidth; ++x) out.ink[static_cast<std::size_t>(y) * out.maskWidth + x] = row[x] >= 128;
  }
  return out;
}

}  // namespace layer::gfx
