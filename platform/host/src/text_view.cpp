/*
 * Stores a text with "\r\n" line ends and paints the lines in sight from an index of line starts.
 * Every text change goes through Reindex, which rebuilds that index, measures the widest line and
 * refreshes the scroll bar ranges. The vertical bar counts lines and the horizontal one pixels, so
 * painting turns the bar values straight into a first line and an x offset. The advance table must
 * be filled before Reindex, since line widths are summed from it.
 */
#include "text_view.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "host/app.h"

namespace layer::host::detail {
namespace {

// Space between the frame and the text, as the toolkit's text editors leave.
constexpr int kMargin = 4;

std::string WithWindowsLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    out.append(text.substr(from, at - from));
    // A '\r' is added where none precedes: "a\nb\r\nc" becomes "a\r\nb\r\nc".
    if (at == 0 || text[at - 1] != '\r') out += '\r';
    out += '\n';
    from = at + 1;
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent) {
  viewport()->setBackgroundRole(QPalette::Base);
  // paintEvent draws text alone, so the viewport must be cleared beforehand or old lines would
  // show through.
  viewport()->setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  MeasureFont();
  Reindex();
}

void TextView::SetText(std::string_view text) {
  text_ = WithWindowsLineEnds(text);
  selStart_ = selEnd_ = 0;
  Reindex();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
}

// Clamps both ends to the text and orders them, so (9, 3) is stored as 3 to 9.
void TextView::Select(std::size_t start, std::size_t end) {
  start = std::min(start, text_.size());
  end = std::min(end, text_.size());
  selStart_ = std::min(start, end);
  selEnd_ = std::max(start, end);
}

void TextView::ReplaceSelection(std::string_view text) {
  const std::string inserted = WithWindowsLineEnds(text);
  text_.replace(selStart_, selEnd_ - selStart_, inserted);
  // Advances by the converted length: inserting "a\nb" moves the caret 4 places, not 3.
  selStart_ = selEnd_ = selStart_ + inserted.size();
  Reindex();
}

void TextView::ShowCaret() {
  const auto line = static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), selEnd_) - starts_.begin()) - 1;
  QScrollBar* bar = verticalScrollBar();
  if (line < bar->value()) bar->setValue(line);
  if (line >= bar->value() + bar->pageStep()) bar->setValue(line - bar->pageStep() + 1);
}

void TextView::Reindex() {
  starts_.clear();
  starts_.push_back(0);
  widest_ = 0;
  std::size_t from = 0;
  for (std::size_t at = text_.find('\n'); at != std::string::npos; at = text_.find('\n', at + 1)) {
    widest_ = std::max(widest_, LineWidth(std::string_view(text_).substr(from, at + 1 - from)));
    from = at + 1;
    starts_.push_back(static_cast<std::uint32_t>(from));
  }
  // The text after the last '\n' is a line too, even when empty, so an empty text has one line.
  widest_ = std::max(widest_, LineWidth(std::string_view(text_).substr(from)));
  UpdateScrollBars();
  viewport()->update();
}

void TextView::MeasureFont() {
  const QFontMetricsF metrics(font());
  for (int c = 0; c < 256; ++c)
    advance_[static_cast<std::size_t>(c)] = c < 32 ? 0.0f : static_cast<float>(metrics.horizontalAdvance(QChar(c)));
  // Lines are spaced as the toolkit's plain text editor spaces them, leading included.
  lineHeight_ = std::max(1, static_cast<int>(std::lround(metrics.lineSpacing())));
  ascent_ = static_cast<int>(std::ceil(metrics.ascent()));
}

std::string_view TextView::Line(std::size_t index) const {
  const std::size_t from = starts_[index];
  std::size_t to = index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
  // Without its line end.
  if (to > from && text_[to - 1] == '\n') --to;
  if (to > from && text_[to - 1] == '\r') --to;
  // The view points into text_ and is invalid once the text changes.
  return std::string_view(text_).substr(from, to - from);
}

int TextView::LineWidth(std::string_view line) const {
  float width = 0;
  // A plain char may be negative, hence the unsigned index.
  for (char c : line) width += advance_[static_cast<unsigned char>(c)];
  return static_cast<int>(std::ceil(width));
}

void TextView::UpdateScrollBars() {
  const int page = std::max(1, (viewport()->height() - 2 * kMargin) / lineHeight_);
  QScrollBar* v = verticalScrollBar();
  v->setPageStep(page);
  v->setSingleStep(1);
  // With 35 lines and a page of 10 the last position is 25, which puts the final line at the
  // bottom.
  v->setRange(0, std::max(0, static_cast<int>(starts_.size()) - page));
  QScrollBar* h = horizontalScrollBar();
  h->setPageStep(std::max(1, viewport()->width()));
  h->setSingleStep(std::max(1, static_cast<int>(advance_['x'])));
  h->setRange(0, std::max(0, widest_ + 2 * kMargin - viewport()->width()));
}

void TextView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  painter.setFont(font());
  const QRect area = event->rect();
  const int first = verticalScrollBar()->value();
  const int x = kMargin - horizontalScrollBar()->value();
  const int top = std::max(0, (area.top() - kMargin) / lineHeight_);
  const int bottom = (area.bottom() - kMargin) / lineHeight_ + 1;
  for (int row = top; row <= bottom; ++row) {
    // Rows count from the top of the viewport, lines from the start of the text.
    const std::size_t index = static_cast<std::size_t>(first) + static_cast<std::size_t>(row);
    if (index >= starts_.size()) break;
    const std::string_view line = Line(index);
    if (line.empty()) continue;
    painter.drawText(QPointF(x, kMargin + row * lineHeight_ + ascent_), FromAnsi(line));
  }
}

void TextView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Lines don't wrap, so a new size leaves the index valid.
  UpdateScrollBars();
}

void TextView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    MeasureFont();
    Reindex();
  }
  QAbstractScrollArea::changeEvent(event);
}

}  // namespace layer::host::detail
