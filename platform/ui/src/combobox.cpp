// The "COMBOBOX" class: drop-down lists (CBS_DROPDOWNLIST) and drop-downs with an edit field
// (CBS_DROPDOWN, CBS_SIMPLE), sorted without regard to case with CBS_SORT. The item texts and
// data live in an ItemList; the toolkit's box mirrors them. Only the user's choices notify.

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <cstring>
#include <functional>

#include "control_base.h"
#include "host/app.h"
#include "host/window.h"
#include "item_list.h"
#include "ui_classes.h"

namespace layer::ui {
namespace {

using host::detail::FromAnsi;
using host::detail::ToAnsi;

class Box : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void(bool)> onPopup;

  // The notice goes out before the list opens, so a parent that fills the list on CBN_DROPDOWN has
  // its entries in place when it appears. hidePopup keeps the opposite order: the list closes
  // first.
  void showPopup() override {
    if (onPopup) onPopup(true);
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    if (onPopup) onPopup(false);
  }
};

class ComboBox : public UiControl, public QObject {
 public:
  ComboBox(Window& window, QWidget* parent)
      : UiControl(window), box_(new Box(parent)), items_((window.style & CBS_SORT) != 0) {
    const DWORD type = window.style & CBS_TYPEMASK;
    editable_ = type == CBS_DROPDOWN || type == CBS_SIMPLE;
    // Must come before the first use of lineEdit(), which is null while the box is not editable.
    box_->setEditable(editable_);
    // By default Qt adds typed text to an editable box on Enter. That entry would have no partner
    // in items_, and the two lists would no longer share their numbering.
    box_->setInsertPolicy(QComboBox::NoInsert);
    box_->setMaxVisibleItems(12);
    // A template gives a combo box the height of its open list; the closed box is one line.
    box_->onPopup = [this](bool open) {
      if (open == dropped_) return;  // the toolkit also closes a list that never opened
      // Set before the notice is sent, so a parent that opens or closes the list while handling it
      // meets the new state.
      dropped_ = open;
      Command(open ? CBN_DROPDOWN : CBN_CLOSEUP);
    };
    // Qt emits activated for the user's choices, even of the entry already chosen, and not for
    // setCurrentIndex. That is why Act has to send CBN_SELCHANGE itself.
    QObject::connect(box_, &QComboBox::activated, this, [this](int) { Command(CBN_SELCHANGE); });
    if (editable_) {
      box_->lineEdit()->setText(FromAnsi(window.text));
      // textEdited follows typing but not setText, so text set by the program raises no notices.
      QObject::connect(box_->lineEdit(), &QLineEdit::textEdited, this, [this] {
        Command(CBN_EDITUPDATE);
        Command(CBN_EDITCHANGE);
      });
      box_->lineEdit()->installEventFilter(this);
    }
    box_->installEventFilter(this);
    ApplyInitialState(window, box_);
  }

  QWidget* Widget() override { return box_; }
  const char* Kind() const override { return "combobox"; }
  std::string Text() const override {
    if (editable_) return ToAnsi(box_->lineEdit()->text());
    const int sel = box_->currentIndex();
    return items_.Valid(sel) ? items_.At(sel).text : std::string();
  }
  std::vector<std::string> Items() const override { return items_.Texts(); }
  int Selection() const override { return box_->currentIndex(); }

  // "select=N" chooses entry N (or the entry of that text) from the open list; "type=TEXT"
  // types into the edit field of a drop-down combo box.
  bool Act(std::string_view word, std::string_view value) override {
    if (!box_->isEnabled() || !box_->isVisible()) return false;
    if (word == "select") {
      // A number wins over a text: "3" means position 3 even when some entry reads "3". Other
      // words are searched for as an exact text, and a failed search ends at the Valid test.
      auto index = ScriptNumber(value);
      if (!index) index = items_.Find(-1, std::string(value), true);
      if (!items_.Valid(*index)) return false;
      Select(*index);
      Command(CBN_SELCHANGE);
      return true;
    }
    if (word == "type" && editable_) {
      // setText does not raise textEdited, so the two notices that typing would cause are sent by
      // hand, in the same order as in the constructor.
      box_->lineEdit()->setText(FromAnsi(std::string(value)));
      Command(CBN_EDITUPDATE);
      Command(CBN_EDITCHANGE);
      return true;
    }
    return false;
  }

  bool Handle(Window&, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const int index = static_cast<int>(wParam);
    switch (msg) {
      // AddPosition chooses the place for the new text, while CB_INSERTSTRING below takes the
      // caller's index.
      case CB_ADDSTRING: *result = Insert(items_.AddPosition(ArgText(lParam)), ArgText(lParam)); return true;
      case CB_INSERTSTRING: *result = Insert(index, ArgText(lParam)); return true;
      case CB_DELETESTRING: {
        // items_ judges the index first; when it refuses, the toolkit's box stays untouched and
        // both lists still agree.
        if (!items_.Remove(index)) {
          *result = CB_ERR;
          return true;
        }
        Mirror([&] { box_->removeItem(index); });
        *result = items_.Count();
        return true;
      }
      case CB_RESETCONTENT:
        items_.Clear();
        {
          const QSignalBlocker block(box_);
          box_->clear();
          if (editable_) box_->lineEdit()->clear();
        }
        *result = CB_OKAY;
        return true;
      case CB_GETCOUNT: *result = items_.Count(); return true;
      case CB_GETCURSEL: *result = box_->currentIndex() >= 0 ? box_->currentIndex() : CB_ERR; return true;
      case CB_SETCURSEL: *result = Select(index); return true;
      case CB_GETLBTEXT: *result = items_.CopyItemText(index, lParam, CB_ERR); return true;
      case CB_GETLBTEXTLEN: *result = items_.TextLength(index, CB_ERR); return true;
      case CB_FINDSTRINGEXACT: *result = Found(items_.Find(index, ArgText(lParam), true)); return true;
      case CB_FINDSTRING: *result = Found(items_.Find(index, ArgText(lParam), false)); return true;
      // A failed search leaves the current selection alone, unlike CB_SETCURSEL with a bad index,
      // which clears it.
      case CB_SELECTSTRING: {
        const int found = items_.Find(index, ArgText(lParam), false);
        *result = found >= 0 ? Select(found) : CB_ERR;
        return true;
      }
      case CB_SETITEMDATA: *result = items_.SetData(index, lParam, CB_OKAY, CB_ERR); return true;
      case CB_GETITEMDATA: *result = items_.Data(index, CB_ERR); return true;
      // Zero restores Qt's usual limit of 32767. The cap of 1 << 30 keeps the cast to int
      // positive: 70000 passes unchanged, 0xFFFFFFFF becomes 1073741824. A plain drop-down list
      // has nothing to limit but still answers TRUE.
      case CB_LIMITTEXT:
        if (editable_)
          box_->lineEdit()->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(std::min<WPARAM>(wParam, 1 << 30)));
        *result = TRUE;
        return true;
      case CB_SHOWDROPDOWN:
        if (wParam)
          box_->showPopup();
        else
          box_->hidePopup();
        *result = TRUE;
        return true;
      case CB_GETDROPPEDSTATE: *result = box_->view()->isVisible() ? TRUE : FALSE; return true;
      case WM_SETTEXT: {
        if (editable_) {
          const QSignalBlocker block(box_);
          box_->lineEdit()->setText(FromAnsi(ArgText(lParam)));
          *result = TRUE;
        } else {
          // Without an edit field the text can only be that of an entry, so setting it means
          // selecting the exact match. No match gives CB_ERR and keeps the selection.
          const int found = items_.Find(-1, ArgText(lParam), true);
          *result = found >= 0 ? (Select(found), TRUE) : CB_ERR;
        }
        return true;
      }
      case WM_GETTEXT: *result = CopyText(Text(), wParam, lParam); return true;
      case WM_GETTEXTLENGTH: *result = static_cast<LRESULT>(Text().size()); return true;
      default: return false;
    }
  }

 protected:
  // Watches the box and its edit field and always returns false, so both still handle their own
  // events. Focus lost to a popup, such as the open list, does not count as leaving the control.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
    if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) return false;
    // The box and its edit field pass the focus between them; only a change of the whole counts.
    const bool inside = box_->hasFocus() || (editable_ && box_->lineEdit()->hasFocus());
    // One move of the focus can arrive here as several events; comparing with the last reported
    // state lets only the first that changes it send a notice.
    if (inside != focused_) {
      focused_ = inside;
      Command(inside ? CBN_SETFOCUS : CBN_KILLFOCUS);
    }
    return false;
  }

 private:
  static LRESULT Found(int index) { return index >= 0 ? index : CB_ERR; }

  // Changes the toolkit's box without notices, keeping the selection and edit text the
  // program set (adding to an empty toolkit box would select the new item).
  template <typename F>
  void Mirror(F change) {
    const QSignalBlocker block(box_);
    const int selected = box_->currentIndex();
    const QString edit = editable_ ? box_->lineEdit()->text() : QString();
    change();
    // Adding "Red" to an empty box makes Qt select entry 0; selected was -1, so the selection goes
    // back to -1. With an entry selected, Qt moves the index along by itself when entries are
    // inserted before it.
    if (selected < 0 && box_->currentIndex() >= 0) box_->setCurrentIndex(-1);
    // Text typed without a selection would be lost when the selection changes above, so it is put
    // back last.
    if (editable_ && box_->lineEdit()->text() != edit && selected < 0) box_->lineEdit()->setText(edit);
  }

  LRESULT Insert(int index, std::string text) {
    // The box is given the position items_ reports, not the one requested, so that an entry has
    // the same number in both.
    const int at = items_.Insert(index, text);
    if (at < 0) return CB_ERR;
    Mirror([&] { box_->insertItem(at, FromAnsi(text)); });
    return at;
  }

  // Silent, since the program's own choices must not notify. A bad index, -1 included, clears the
  // selection and the edit text and returns CB_ERR.
  LRESULT Select(int index) {
    const QSignalBlocker block(box_);
    if (!items_.Valid(index)) {
      box_->setCurrentIndex(-1);
      if (editable_) box_->lineEdit()->clear();
      return CB_ERR;
    }
    box_->setCurrentIndex(index);
    if (editable_) box_->lineEdit()->setText(FromAnsi(items_.At(index).text));
    return index;
  }

  Box* box_;
  // Entry N here is entry N of box_. Inserting, deleting and clearing must change both.
  ItemList items_;
  bool editable_ = false;
  // The focus state last reported to the parent.
  bool focused_ = false;
  // The open state last reported to the parent.
  bool dropped_ = false;
};

}  // namespace

std::unique_ptr<Control> MakeComboBox(Window& window, QWidget* parent) {
  return std::make_unique<ComboBox>(window, parent);
}

}  // namespace layer::ui
