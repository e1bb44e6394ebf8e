// The tab control (WC_TABCONTROLA) as property sheets use it: tabs over the pages, in as many
// rows as they need, as Windows draws a multi-line tab control. Every tab is visible at once;
// the row holding the selected tab is the one next to the page. A change by the user asks the
// parent first (WM_NOTIFY TCN_SELCHANGING; a nonzero answer keeps the current tab) and then
// reports it (TCN_SELCHANGE). TCM_SETCURSEL sends nothing.

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <functional>

#include "control_base.h"
#include "host/app.h"
#include "host/cursors.h"
#include "host/window.h"
#include "ui_classes.h"

namespace layer::ui {
namespace {

using host::detail::FromAnsi;
using host::detail::ToAnsi;

// The tabs, laid out in rows across the widget's width and painted in the classic way.
class TabRows : public QWidget {
 public:
  explicit TabRows(QWidget* parent) : QWidget(parent) {}

  struct Tab {
    QString text;
    QIcon icon;
  };

  std::function<void(int)> clicked;

  int Count() const { return static_cast<int>(tabs_.size()); }
  const Tab& At(int i) const { return tabs_[static_cast<std::size_t>(i)]; }
  int Insert(int at, const QString& text) {
    at = std::clamp(at, 0, Count());
    tabs_.insert(tabs_.begin() + at, Tab{text, {}});
    Relayout();
    return at;
  }
  void SetIcon(int i, const QIcon& icon) {
    tabs_[static_cast<std::size_t>(i)].icon = icon;
    Relayout();
  }
  void Clear() {
    tabs_.clear();
    Relayout();
  }
  void SetCurrent(int i) {
    current_ = i;
    Relayout();
  }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // The tab's rectangle in the widget, the selected one raised by its margin.
  QRect TabRect(int i) const {
    if (i < 0 || i >= Count()) return {};
    QRect r = rects_[static_cast<std::size_t>(i)];
    if (i == current_) r.adjust(-kRaise, -kRaise, kRaise, 1);
    return r;
  }

  QSize sizeHint() const override { return {width(), HeightFor(width())}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override { return HeightFor(w); }

 protected:
  void resizeEvent(QResizeEvent*) override { Relayout(); }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < Count(); ++i)
      if (TabRect(i).contains(event->position().toPoint())) {
        if (clicked) clicked(i);
        return;
      }
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QPalette& pal = palette();
    const QColor light = pal.color(QPalette::Light), dark = pal.color(QPalette::Dark),
                 shadow = pal.color(QPalette::Shadow);
    // The page's top edge, broken under the selected tab.
    const int base = height() - 1;
    p.setPen(light);
    p.drawLine(0, base, width() - 1, base);
    for (int i = 0; i < Count(); ++i) {
      if (i == current_) continue;
      PaintTab(p, i, light, dark, shadow);
    }
    if (current_ >= 0 && current_ < Count()) {
      const QRect r = TabRect(current_);
      p.fillRect(r.adjusted(1, 1, -1, 0), pal.color(QPalette::Button));
      PaintTab(p, current_, light, dark, shadow);
    }
  }

 private:
  static constexpr int kPadding = 6;  // beside the text
  static constexpr int kRaise = 2;    // the selected tab stands out by this much

  int RowHeight() const { return std::max(fontMetrics().height(), 16) + 6; }
  int TabWidth(const Tab& tab) const {
    return fontMetrics().horizontalAdvance(tab.text) + 2 * kPadding + (tab.icon.isNull() ? 0 : 16 + 4);
  }
  int HeightFor(int w) const { return static_cast<int>(RowsAt(w).size()) * RowHeight() + kRaise + 1; }

  // Which tabs share a row: as many as fit, in order.
  std::vector<std::vector<int>> RowsAt(int w) const {
    std::vector<std::vector<int>> rows;
    const int room = std::max(1, w - 2 * kRaise);
    int used = 0;
    for (int i = 0; i < Count(); ++i) {
      const int tw = TabWidth(At(i));
      if (rows.empty() || (used + tw > room && !rows.back().empty())) {
        rows.emplace_back();
        used = 0;
      }
      rows.back().push_back(i);
      used += tw;
    }
    return rows;
  }

  void Relayout() {
    rows_ = RowsAt(width());
    rects_.assign(tabs_.size(), QRect());
    // The row of the selected tab is drawn last, next to the page; the others keep their order
    // above it, as Windows turns its rows.
    std::size_t selectedRow = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r)
      if (std::find(rows_[r].begin(), rows_[r].end(), current_) != rows_[r].end()) selectedRow = r;
    const int h = RowHeight();
    const int room = std::max(1, width() - 2 * kRaise);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      // Rows after the selected one come first, so that the order turns round.
      const std::size_t place = (r + rows_.size() - selectedRow - 1) % rows_.size();
      const int top = kRaise + static_cast<int>(place) * h;
      // A full row stretches its tabs over the width; a single row keeps them at their size.
      int natural = 0;
      for (int i : rows_[r]) natural += TabWidth(At(i));
      const bool stretch = rows_.size() > 1;
      int x = kRaise;
      int extra = stretch ? room - natural : 0;
      for (std::size_t k = 0; k < rows_[r].size(); ++k) {
        const int i = rows_[r][k];
        const int share = stretch ? extra / static_cast<int>(rows_[r].size() - k) : 0;
        extra -= share;
        const int tw = TabWidth(At(i)) + share;
        rects_[static_cast<std::size_t>(i)] = QRect(x, top, tw, h);
        x += tw;
      }
    }
    updateGeometry();
    update();
  }

  void PaintTab(QPainter& p, int i, const QColor& light, const QColor& dark, const QColor& shadow) {
    const QRect r = TabRect(i);
    const int left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
    p.setPen(light);
    p.drawLine(left, bottom, left, top + 2);
    p.drawLine(left + 1, top + 1, left + 2, top);
    p.drawLine(left + 2, top, right - 2, top);
    p.setPen(shadow);
    p.drawLine(right - 1, top + 1, right, top + 2);
    p.drawLine(right, top + 2, right, bottom);
    p.setPen(dark);
    p.drawLine(right - 1, top + 2, right - 1, bottom);
    const Tab& tab = At(i);
    QRect content = r.adjusted(kPadding, 0, -kPadding, 0);
    if (!tab.icon.isNull()) {
      tab.icon.paint(&p, QRect(content.left(), r.center().y() - 8, 16, 16));
      content.setLeft(content.left() + 16 + 4);
    }
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(content, Qt::AlignCenter, tab.text);
  }

  std::vector<Tab> tabs_;
  std::vector<std::vector<int>> rows_;
  std::vector<QRect> rects_;
  int current_ = -1;
};

class TabControl : public UiControl {
 public:
  TabControl(Window& window, QWidget* parent) : UiControl(window), tabs_(new TabRows(parent)) {
    tabs_->clicked = [this](int index) { UserChanged(index); };
    ApplyInitialState(window, tabs_);
  }

  QWidget* Widget() override { return tabs_; }
  const char* Kind() const override { return "tab"; }
  std::string Text() const override { return current_ >= 0 ? ToAnsi(tabs_->At(current_).text) : std::string(); }
  std::vector<std::string> Items() const override {
    std::vector<std::string> items;
    for (int i = 0; i < tabs_->Count(); ++i) items.push_back(ToAnsi(tabs_->At(i).text));
    return items;
  }
  int Selection() const override { return current_; }

  // "select=N" clicks tab N: the parent may refuse the change (TCN_SELCHANGING).
  bool Act(std::string_view word, std::string_view value) override {
    const auto index = ScriptNumber(value);
    if (word != "select" || !index || *index < 0 || *index >= tabs_->Count() || !tabs_->isEnabled()) return false;
    UserChanged(*index);
    return true;
  }

  bool Handle(Window&, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const int index = static_cast<int>(wParam);
    switch (msg) {
      case TCM_GETITEMCOUNT: *result = tabs_->Count(); return true;
      case TCM_GETROWCOUNT: *result = tabs_->RowCount(); return true;
      case TCM_ADJUSTRECT: {
        // The area below the rows of tabs for a control of that rectangle (wParam FALSE), or the
        // control's rectangle for that area (TRUE); the rows take the width they are given.
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (rect != nullptr) {
          const int rows = tabs_->heightForWidth(rect->right - rect->left);
          rect->top += wParam ? -rows : rows;
        }
        *result = 0;
        return true;
      }
      case TCM_GETCURSEL: *result = current_; return true;
      case TCM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        *result = FALSE;
        if (rect == nullptr || index < 0 || index >= tabs_->Count()) return true;
        const QRect r = tabs_->TabRect(index);
        *rect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        *result = TRUE;
        return true;
      }
      case TCM_SETCURSEL: {
        *result = current_;
        if (index < 0 || index >= tabs_->Count()) return true;
        current_ = index;
        tabs_->SetCurrent(index);
        return true;
      }
      case TCM_INSERTITEMA: {
        const auto* item = reinterpret_cast<const TCITEMA*>(lParam);
        if (item == nullptr) {
          *result = -1;
          return true;
        }
        const QString text = (item->mask & TCIF_TEXT) && item->pszText != nullptr ? FromAnsi(item->pszText) : QString();
        const int at = tabs_->Insert(index, text);
        if (current_ < 0)
          current_ = 0;
        else if (at <= current_)
          ++current_;
        tabs_->SetCurrent(current_);
        *result = at;
        return true;
      }
      case kTabSetIcon: {
        if (index >= 0 && index < tabs_->Count())
          tabs_->SetIcon(index, host::detail::IconOf(reinterpret_cast<HICON>(lParam)));
        *result = TRUE;
        return true;
      }
      case TCM_DELETEALLITEMS: {
        tabs_->Clear();
        current_ = -1;
        tabs_->SetCurrent(-1);
        *result = TRUE;
        return true;
      }
      default: return false;
    }
  }

 private:
  void UserChanged(int index) {
    if (index == current_) return;
    NMHDR notice{};
    if (Notify(&notice, TCN_SELCHANGING) != 0) return;
    current_ = index;
    tabs_->SetCurrent(index);
    NMHDR changed{};
    Notify(&changed, TCN_SELCHANGE);
  }

  TabRows* tabs_;
  int current_ = -1;
};

}  // namespace

std::unique_ptr<Control> MakeTabControl(Window& window, QWidget* parent) {
  return std::make_unique<TabControl>(window, parent);
}

}  // namespace layer::ui
