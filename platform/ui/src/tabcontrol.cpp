// The tab control (WC_TABCONTROLA) as property sheets use it: a row of tabs over the pages.
// A change by the user asks the parent first (WM_NOTIFY TCN_SELCHANGING; a nonzero answer keeps
// the current tab) and then reports it (TCN_SELCHANGE). TCM_SETCURSEL sends nothing.

#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>

#include "control_base.h"
#include "host/app.h"
#include "host/cursors.h"
#include "host/window.h"
#include "ui_classes.h"

namespace layer::ui {
namespace {

using host::detail::FromAnsi;
using host::detail::ToAnsi;

// Wraps a QTabBar and keeps the accepted selection apart from it in current_. Qt moves the bar
// before the parent can be asked, so UserChanged compares the two, asks, and then either moves
// current_ or puts the bar back. Messages change the bar with its signals blocked and update
// current_ themselves, so they send no notices.
class TabControl : public UiControl, public QObject {
 public:
  TabControl(Window& window, QWidget* parent) : UiControl(window), bar_(new QTabBar(parent)) {
    bar_->setExpanding(false);
    bar_->setUsesScrollButtons(true);
    bar_->setDrawBase(true);
    QObject::connect(bar_, &QTabBar::currentChanged, this, [this](int index) { UserChanged(index); });
    ApplyInitialState(window, bar_);
  }

  QWidget* Widget() override { return bar_; }
  const char* Kind() const override { return "tab"; }
  // Reads current_ and not the bar's own index, so the old tab is still reported while the parent
  // is deciding.
  std::string Text() const override { return current_ >= 0 ? ToAnsi(bar_->tabText(current_)) : std::string(); }
  std::vector<std::string> Items() const override {
    std::vector<std::string> items;
    for (int i = 0; i < bar_->count(); ++i) items.push_back(ToAnsi(bar_->tabText(i)));
    return items;
  }
  int Selection() const override { return current_; }

  // "select=N" clicks tab N: the parent may refuse the change (TCN_SELCHANGING).
  bool Act(std::string_view word, std::string_view value) override {
    const auto index = ScriptNumber(value);
    if (word != "select" || !index || *index < 0 || *index >= bar_->count() || !bar_->isEnabled()) return false;
    // Signals stay live, so this runs UserChanged like a click. True means that the tab was
    // clicked, even if the parent then refused.
    bar_->setCurrentIndex(*index);
    return true;
  }

  bool Handle(Window&, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const int index = static_cast<int>(wParam);
    switch (msg) {
      case TCM_GETITEMCOUNT: *result = bar_->count(); return true;
      case TCM_GETCURSEL: *result = current_; return true;
      case TCM_SETCURSEL: {
        *result = current_;
        if (index < 0 || index >= bar_->count()) return true;
        const QSignalBlocker block(bar_);
        bar_->setCurrentIndex(index);
        // With signals blocked UserChanged does not run, so current_ has to be set by hand.
        current_ = index;
        return true;
      }
      case TCM_INSERTITEMA: {
        const auto* item = reinterpret_cast<const TCITEMA*>(lParam);
        if (item == nullptr) {
          *result = -1;
          return true;
        }
        const QString text = (item->mask & TCIF_TEXT) && item->pszText != nullptr ? FromAnsi(item->pszText) : QString();
        // A QTabBar selects its first tab by itself, which would otherwise be sent to the parent
        // as a user's change.
        const QSignalBlocker block(bar_);
        // An index past the end appends: 9 with three tabs becomes 3.
        const int at = bar_->insertTab(std::clamp(index, 0, bar_->count()), text);
        if (current_ < 0) {
          current_ = 0;
          bar_->setCurrentIndex(0);
        } else if (at <= current_) {
          // A tab inserted at or before the selected one pushes it right: with tab 1 selected, an
          // insert at 0 makes it 2, and the same tab stays selected.
          ++current_;
        }
        *result = at;
        return true;
      }
      case kTabSetIcon: {
        const QIcon icon = host::detail::IconOf(reinterpret_cast<HICON>(lParam));
        if (index >= 0 && index < bar_->count()) bar_->setTabIcon(index, icon);
        *result = TRUE;
        return true;
      }
      case TCM_DELETEALLITEMS: {
        // Removing tabs one at a time moves the bar's selection, and no notice may go out for
        // that.
        const QSignalBlocker block(bar_);
        while (bar_->count() > 0) bar_->removeTab(0);
        current_ = -1;
        *result = TRUE;
        return true;
      }
      default: return false;
    }
  }

 private:
  void UserChanged(int index) {
    // Nothing is asked when the bar comes back to the accepted tab.
    if (index == current_) return;
    NMHDR notice{};
    // current_ still holds the old tab during this call, so TCM_GETCURSEL gives the page being
    // left. If a move from 0 to 2 is refused, the bar returns to 0.
    if (Notify(&notice, TCN_SELCHANGING) != 0) {
      const QSignalBlocker block(bar_);
      bar_->setCurrentIndex(current_);
      return;
    }
    // Must be set before TCN_SELCHANGE, because the property sheet answers that notice by reading
    // TCM_GETCURSEL.
    current_ = index;
    NMHDR changed{};
    Notify(&changed, TCN_SELCHANGE);
  }

  QTabBar* bar_;
  // Is -1 as long as there are no tabs; the first insert makes it 0.
  int current_ = -1;
};

}  // namespace

std::unique_ptr<Control> MakeTabControl(Window& window, QWidget* parent) {
  return std::make_unique<TabControl>(window, parent);
}

}  // namespace layer::ui
