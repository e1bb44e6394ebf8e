// The "EDIT" control on a QPlainTextEdit (multi-line) or QLineEdit (single line), and a
// read-only multi-line edit that does not wrap on the TextView, which shows a listing of tens
// of megabytes at once. Texts cross the boundary with Windows line ends ("\r\n"); positions
// count them as two characters.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <cstring>

#include "core/strings.h"
#include "host/app.h"
#include "host/controls.h"
#include "host/window.h"
#include "text_view.h"

namespace layer::host::detail {
namespace {

// Puts '\r' before each '\n', so "ab\ncd" (5 characters) becomes "ab\r\ncd" (6). The reserve
// leaves room for one line break in every 16 characters; a text with more breaks than that only
// costs a reallocation.
std::string ToWindowsLines(const QString& text) {
  std::string out;
  const std::string plain = ToAnsi(text);
  out.reserve(plain.size() + plain.size() / 16);
  for (char c : plain) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Drops a '\r' only when a '\n' follows directly; a lone '\r', also one at the very end, is kept.
QString FromWindowsLines(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    plain += text[i];
  }
  return FromAnsi(plain);
}

// A Windows position in the "\r\n" text to a position in the toolkit's text.
int ToQtPosition(const std::string& windowsText, long position) {
  // A position below 0 or past the end means the end of the text. In "ab\r\ncd" position 4 (before
  // 'c') gives 3, because the '\r' is not counted; position 3, between '\r' and '\n', gives 2, the
  // place before the line break.
  const long size = static_cast<long>(windowsText.size());
  if (position < 0 || position > size) position = size;
  int qt = 0;
  for (long i = 0; i < position; ++i) {
    if (windowsText[static_cast<size_t>(i)] == '\r' && i + 1 < size && windowsText[static_cast<size_t>(i) + 1] == '\n')
      continue;
    ++qt;
  }
  return qt;
}

// The way back from ToQtPosition: in "ab\ncd" position 3 gives 1 + 1 + 2 = 4. A position past the
// end stops at the end of the text.
long ToWindowsPosition(const QString& qtText, int position) {
  long windows = 0;
  for (int i = 0; i < position && i < qtText.size(); ++i) windows += qtText.at(i) == QChar('\n') ? 2 : 1;
  return windows;
}

// Holds its text with '\n' alone and converts at every message, so texts and positions must pass
// through the four helpers above in both directions. MakeEdit uses it for editable multi-line
// edits and for read-only ones that wrap.
class MultiLineEdit : public Control {
 public:
  MultiLineEdit(Window& window, QWidget* parent) : edit_(new QPlainTextEdit(parent)) {
    edit_->setReadOnly((window.style & ES_READONLY) != 0);
    // Either style turns wrapping off; MakeEdit tests the same two bits to choose the class, so
    // the two tests must stay in step.
    edit_->setLineWrapMode((window.style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap
                                                                          : QPlainTextEdit::WidgetWidth);
    edit_->setVerticalScrollBarPolicy((window.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    edit_->setHorizontalScrollBarPolicy((window.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // window.text only gives the first content. From here on the widget holds the text, and Text()
    // reads it from there.
    edit_->setPlainText(FromWindowsLines(window.text));
  }
  QWidget* Widget() override { return edit_; }
  const char* Kind() const override { return "edit"; }
  std::string Text() const override { return ToWindowsLines(edit_->toPlainText()); }

  bool Handle(Window& window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (msg) {
      case WM_SETTEXT:
        edit_->setPlainText(FromWindowsLines(lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : ""));
        *result = TRUE;
        return true;
      case WM_GETTEXT: {
        *result = static_cast<LRESULT>(layer::CopyTruncated(Text(), reinterpret_cast<LPSTR>(lParam), wParam));
        return true;
      }
      // Measured on the converted text, so each line break counts as two, just as in the text that
      // WM_GETTEXT copies out.
      case WM_GETTEXTLENGTH: *result = static_cast<LRESULT>(Text().size()); return true;
      case EM_SETSEL: {
        const std::string text = Text();
        // The cast to int comes first so that -1 stays negative whether the caller passed it as
        // 0xFFFFFFFF or at the full width of the parameter.
        const auto start = static_cast<long>(static_cast<int>(wParam));
        const auto end = static_cast<long>(static_cast<int>(lParam));
        QTextCursor cursor = edit_->textCursor();
        if (start < 0) {
          cursor.clearSelection();
        } else {
          // The first setPosition places the anchor, the second moves the caret away from it. With
          // "ab\r\ncd", start 0 and end -1 the end becomes 6 and then 5 in the toolkit's text,
          // which selects everything.
          cursor.setPosition(ToQtPosition(text, start));
          cursor.setPosition(ToQtPosition(text, end < 0 ? static_cast<long>(text.size()) : end),
                             QTextCursor::KeepAnchor);
        }
        // textCursor() returns a copy; without this call the selection on the screen would not
        // change.
        edit_->setTextCursor(cursor);
        *result = 0;
        return true;
      }
      case EM_GETSEL: {
        const QString text = edit_->toPlainText();
        const QTextCursor cursor = edit_->textCursor();
        const long start = ToWindowsPosition(text, cursor.selectionStart());
        const long end = ToWindowsPosition(text, cursor.selectionEnd());
        // Both pointers are optional. They receive the full positions, while the packed result has
        // only 16 bits for each: 70000 comes back there as 4464.
        if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end)));
        return true;
      }
      case EM_REPLACESEL: {
        // insertText replaces the cursor's selection, or inserts at the caret when nothing is
        // selected. It works on the document directly, so the program can still add text while the
        // edit is read-only for the user.
        QTextCursor cursor = edit_->textCursor();
        cursor.insertText(FromWindowsLines(lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : ""));
        edit_->setTextCursor(cursor);
        *result = 0;
        return true;
      }
      case EM_SETREADONLY:
        edit_->setReadOnly(wParam != 0);
        // The style bit follows the widget, so that code reading window.style sees the present
        // state.
        if (wParam != 0)
          window.style |= ES_READONLY;
        else
          window.style &= ~ES_READONLY;
        *result = TRUE;
        return true;
      // A document without text still has one block, so the count is never below 1.
      case EM_GETLINECOUNT: *result = edit_->document()->blockCount(); return true;
      case EM_SCROLLCARET:
        edit_->ensureCursorVisible();
        *result = TRUE;
        return true;
      case EM_LIMITTEXT: *result = 0; return true;
      default: return false;
    }
  }

 private:
  // Belongs to the parent widget given to the constructor, which deletes it as its child; hence no
  // destructor here.
  QPlainTextEdit* edit_;
};

// Hands text to the view and back without converting line ends, so positions go through unchanged
// too and no message has to build a second copy with other line ends. That is why the messages
// here use none of the position helpers.
class ReadOnlyListing : public Control {
 public:
  ReadOnlyListing(Window& window, QWidget* parent) : view_(new TextView(parent)) {
    view_->setVerticalScrollBarPolicy((window.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    view_->setHorizontalScrollBarPolicy((window.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    view_->SetText(window.text);
  }
  QWidget* Widget() override { return view_; }
  const char* Kind() const override { return "edit"; }
  std::string Text() const override { return view_->Text(); }

  bool Handle(Window& window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (msg) {
      case WM_SETTEXT:
        view_->SetText(lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "");
        *result = TRUE;
        return true;
      case WM_GETTEXT:
        *result = static_cast<LRESULT>(layer::CopyTruncated(view_->Text(), reinterpret_cast<LPSTR>(lParam), wParam));
        return true;
      case WM_GETTEXTLENGTH: *result = static_cast<LRESULT>(view_->Text().size()); return true;
      case EM_SETSEL: {
        const auto start = static_cast<int>(wParam);
        const auto end = static_cast<int>(lParam);
        // A negative start drops the selection and leaves the caret at its end; a negative end
        // stands for the end of the text, so 0 and -1 select everything.
        if (start < 0)
          view_->Select(view_->SelectionEnd(), view_->SelectionEnd());
        else
          view_->Select(static_cast<size_t>(start), end < 0 ? view_->Text().size() : static_cast<size_t>(end));
        *result = 0;
        return true;
      }
      case EM_GETSEL: {
        const auto start = static_cast<DWORD>(view_->SelectionStart());
        const auto end = static_cast<DWORD>(view_->SelectionEnd());
        if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = start;
        if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = end;
        *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end)));
        return true;
      }
      case EM_REPLACESEL:
        view_->ReplaceSelection(lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "");
        *result = 0;
        return true;
      // A request to make the listing editable gets FALSE and leaves ES_READONLY set in the style,
      // so the style keeps matching the view.
      case EM_SETREADONLY:
        // The view shows text only; it stays read-only.
        if (wParam != 0) window.style |= ES_READONLY;
        *result = wParam != 0 ? TRUE : FALSE;
        return true;
      case EM_GETLINECOUNT: *result = static_cast<LRESULT>(view_->LineCount()); return true;
      case EM_SCROLLCARET:
        view_->ShowCaret();
        *result = TRUE;
        return true;
      case EM_LIMITTEXT: *result = 0; return true;
      default: return false;
    }
  }

 private:
  TextView* view_;
};

// A single line needs no conversion of line ends: positions are used as they come, and only the
// character encoding changes on the way in and out.
class LineEdit : public Control {
 public:
  LineEdit(Window& window, QWidget* parent) : edit_(new QLineEdit(parent)) {
    edit_->setReadOnly((window.style & ES_READONLY) != 0);
    edit_->setText(FromAnsi(window.text));
  }
  QWidget* Widget() override { return edit_; }
  const char* Kind() const override { return "edit"; }
  std::string Text() const override { return ToAnsi(edit_->text()); }

  bool Handle(Window& window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (msg) {
      case WM_SETTEXT:
        edit_->setText(FromAnsi(lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : ""));
        *result = TRUE;
        return true;
      case WM_GETTEXT: {
        *result = static_cast<LRESULT>(layer::CopyTruncated(Text(), reinterpret_cast<LPSTR>(lParam), wParam));
        return true;
      }
      case WM_GETTEXTLENGTH: *result = static_cast<LRESULT>(Text().size()); return true;
      case EM_SETSEL: {
        // Start and end are both cut to the text's length, since setSelection takes a start and a
        // length. With 5 characters, start 2 and end 9 this gives start 2 and length 3; start 0
        // and end -1 give 0 and 5.
        const int size = static_cast<int>(edit_->text().size());
        const int start = static_cast<int>(wParam);
        const int end = static_cast<int>(lParam);
        if (start < 0)
          edit_->deselect();
        else
          edit_->setSelection(std::min(start, size), std::min(end < 0 ? size : end, size) - std::min(start, size));
        *result = 0;
        return true;
      }
      case EM_REPLACESEL:
        edit_->insert(FromAnsi(lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : ""));
        *result = 0;
        return true;
      case EM_SETREADONLY:
        edit_->setReadOnly(wParam != 0);
        window.style = wParam != 0 ? (window.style | ES_READONLY) : (window.style & ~ES_READONLY);
        *result = TRUE;
        return true;
      case EM_LIMITTEXT:
        // Zero asks for the default limit, 32767. The cap of 1 << 30 keeps a huge value from
        // turning negative in the cast to int.
        edit_->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(std::min<WPARAM>(wParam, 1 << 30)));
        *result = 0;
        return true;
      default: return false;
    }
  }

 private:
  QLineEdit* edit_;
};

}  // namespace

// The wrapping styles matter only together with ES_MULTILINE. ES_MULTILINE | ES_READONLY |
// WS_HSCROLL gives the listing; without WS_HSCROLL (and ES_AUTOHSCROLL) the text wraps and the
// same edit becomes a MultiLineEdit.
std::unique_ptr<Control> MakeEdit(Window& window, QWidget* parent) {
  const bool wraps = (window.style & (WS_HSCROLL | ES_AUTOHSCROLL)) == 0;
  if ((window.style & ES_MULTILINE) && (window.style & ES_READONLY) && !wraps)
    return std::make_unique<ReadOnlyListing>(window, parent);
  if (window.style & ES_MULTILINE) return std::make_unique<MultiLineEdit>(window, parent);
  return std::make_unique<LineEdit>(window, parent);
}

// The control sees each message first. Only when its Handle returns false, or the window has no
// control, does the message go on to DefWindowProcA; `result` counts only when Handle returned
// true. An unknown handle gets 0.
LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto window = Find(hwnd);
  if (!window) return 0;
  LRESULT result = 0;
  if (window->control && window->control->Handle(*window, msg, wParam, lParam, &result)) return result;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace layer::host::detail
