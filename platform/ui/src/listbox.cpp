// The "LISTBOX" class: a single-selection list, sorted without regard to case with LBS_SORT.
// LBN_SELCHANGE and LBN_DBLCLK reach the parent only with LBS_NOTIFY, as on Windows.

#include <QEvent>
#include <QFocusEvent>
#include <QListWidget>
#include <QSignalBlocker>
#include <cstring>

#include "control_base.h"
#include "host/app.h"
#include "host/window.h"
#include "item_list.h"
#include "ui_classes.h"

namespace layer::ui {
namespace {

using host::detail::FromAnsi;

// Keeps two copies of the list in step: items_ holds text and data values, and the QListWidget
// shows the same rows under the same indexes. Messages come in through Handle, which changes
// items_ first and then the widget with its signals blocked, so changes made by message send no
// LBN_SELCHANGE. A user's click or a scripted one changes the row with signals live and so does
// notify. The selection is kept in the widget alone and read through Current.
class ListBox : public UiControl, public QObject {
 public:
  ListBox(Window& window, QWidget* parent)
      : UiControl(window), list_(new QListWidget(parent)), items_((window.style & LBS_SORT) != 0) {
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollBarPolicy((window.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollBarPolicy((window.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (window.style & LBS_NOTIFY) {
      // Passing this as the context object ends the connection when the box is destroyed, so the
      // lambda cannot run on a dead control.
      QObject::connect(list_, &QListWidget::currentRowChanged, this, [this](int) { Command(LBN_SELCHANGE); });
      QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Command(LBN_DBLCLK); });
    }
    list_->installEventFilter(this);
    ApplyInitialState(window, list_);
  }

  QWidget* Widget() override { return list_; }
  const char* Kind() const override { return "listbox"; }
  std::string Text() const override {
    const int sel = Current();
    return items_.Valid(sel) ? items_.At(sel).text : std::string();
  }
  std::vector<std::string> Items() const override { return items_.Texts(); }
  int Selection() const override { return Current(); }

  // "select=N" clicks entry N (or the entry of that text).
  bool Act(std::string_view word, std::string_view value) override {
    if (word != "select" || !list_->isEnabled() || !list_->isVisible()) return false;
    auto index = ScriptNumber(value);
    // Only a value that is not a number is looked up as text. The search is exact and starts at
    // the top; its -1 for no match is turned down by the Valid test below.
    if (!index) index = items_.Find(-1, std::string(value), true);
    if (!items_.Valid(*index)) return false;
    // Signals stay live here, so the parent hears of the change as it would after a click.
    // Choosing the row that is already current emits nothing.
    list_->setCurrentRow(*index);
    return true;
  }

  bool Handle(Window&, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const int index = static_cast<int>(wParam);
    switch (msg) {
      // AddPosition picks the index before the insert. In a sorted box holding "Apple", "pear" and
      // "Plum", adding "Pear" gives 2, after its equal, and 2 is also the answer.
      case LB_ADDSTRING: *result = Insert(items_.AddPosition(ArgText(lParam)), ArgText(lParam)); return true;
      // The given index is used even in a sorted box; -1 appends.
      case LB_INSERTSTRING: *result = Insert(index, ArgText(lParam)); return true;
      case LB_DELETESTRING: {
        if (!items_.Remove(index)) {
          *result = LB_ERR;
          return true;
        }
        // Removing the current row makes Qt choose another one, which would otherwise be reported
        // as a selection by the user.
        const QSignalBlocker block(list_);
        // takeItem hands ownership of the row to the caller, so it has to be deleted here.
        delete list_->takeItem(index);
        *result = items_.Count();
        return true;
      }
      case LB_RESETCONTENT: {
        items_.Clear();
        const QSignalBlocker block(list_);
        list_->clear();
        *result = LB_OKAY;
        return true;
      }
      case LB_GETCOUNT: *result = items_.Count(); return true;
      case LB_GETCURSEL: *result = Current() >= 0 ? Current() : LB_ERR; return true;
      case LB_SETCURSEL: *result = Select(index); return true;
      case LB_GETTEXT: *result = items_.CopyItemText(index, lParam, LB_ERR); return true;
      case LB_GETTEXTLEN: *result = items_.TextLength(index, LB_ERR); return true;
      case LB_FINDSTRINGEXACT: *result = Found(items_.Find(index, ArgText(lParam), true)); return true;
      case LB_FINDSTRING: *result = Found(items_.Find(index, ArgText(lParam), false)); return true;
      case LB_SELECTSTRING: {
        // When nothing matches, the present selection stays, unlike LB_SETCURSEL with a bad index,
        // which clears it.
        const int found = items_.Find(index, ArgText(lParam), false);
        *result = found >= 0 ? Select(found) : LB_ERR;
        return true;
      }
      case LB_SETITEMDATA: *result = items_.SetData(index, lParam, LB_OKAY, LB_ERR); return true;
      case LB_GETITEMDATA: *result = items_.Data(index, LB_ERR); return true;
      case WM_GETTEXT: *result = CopyText(Text(), wParam, lParam); return true;
      case WM_GETTEXTLENGTH: *result = static_cast<LRESULT>(Text().size()); return true;
      default: return false;
    }
  }

 protected:
  // Watches focus without consuming it: returning false on each path lets the list handle the
  // event itself. Focus moves caused by a popup are not reported.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
    if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) return false;
    Command(event->type() == QEvent::FocusIn ? LBN_SETFOCUS : LBN_KILLFOCUS);
    return false;
  }

 private:
  static LRESULT Found(int index) { return index >= 0 ? index : LB_ERR; }

  // One selection that moves with the caret, as in a single-selection list box.
  int Current() const { return list_->currentRow(); }

  // Uses the index that items_ returns, not the one passed in, because -1 stands for the end. With
  // three items, -1 becomes row 3 in both copies.
  LRESULT Insert(int index, const std::string& text) {
    const int at = items_.Insert(index, text);
    if (at < 0) return LB_ERR;
    const QSignalBlocker block(list_);
    list_->insertItem(at, FromAnsi(text));
    return at;
  }

  LRESULT Select(int index) {
    const QSignalBlocker block(list_);
    // An index out of range, -1 included, removes the selection and answers LB_ERR. The current
    // row must be reset too, since Current reads that and not the highlight.
    if (!items_.Valid(index)) {
      list_->clearSelection();
      list_->setCurrentRow(-1);
      return LB_ERR;
    }
    list_->setCurrentRow(index);
    list_->item(index)->setSelected(true);
    return index;
  }

  QListWidget* list_;
  ItemList items_;
};

}  // namespace

std::unique_ptr<Control> MakeListBox(Window& window, QWidget* parent) {
  return std::make_unique<ListBox>(window, parent);
}

}  // namespace layer::ui
