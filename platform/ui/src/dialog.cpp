// Dialog windows: creation from templates, the dialog manager's defaults, the modal loop,
// EndDialog, and the dialog keys (Enter presses the focused push button or the default button,
// Escape sends IDCANCEL).

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QWidget>
#include <cstdio>
#include <map>

#include "automation_ui.h"
#include "control_base.h"
#include "dialog_impl.h"
#include "host/app.h"
#include "host/classes.h"
#include "host/widget.h"
#include "host/window.h"
#include "layer/host.h"
#include "ui_classes.h"
#include "win/system.h"

namespace layer::ui {
namespace {

using host::detail::Find;

// Allocated on first use and not deleted, so a window destroyed while the program exits still
// finds the map. An entry lives from CreateDialogWindow until WM_NCDESTROY erases it.
std::map<HWND, std::unique_ptr<DialogState>>& States() {
  static auto* states = new std::map<HWND, std::unique_ptr<DialogState>>;
  return *states;
}

QFont DialogFont(const std::string& name, int points) {
  QFont font(QString::fromLatin1(name.empty() ? "MS Sans Serif" : name.c_str()));
  font.setPointSize(points > 0 ? points : 8);
  return font;
}

// Windows' base units: the average width of the letters and the height of the font.
void BaseUnits(const QFont& font, int* x, int* y) {
  const QFontMetrics metrics(font);
  // The 52 letters are measured together and their average is rounded to the nearest pixel: 312
  // pixels give (312 / 26 + 1) / 2 = 6, and 338 give 7. The floor of 1 keeps both units positive.
  const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  *x = std::max(1, (width / 26 + 1) / 2);
  *y = std::max(1, metrics.height());
}

// Scales in 64 bits, so the product cannot overflow, and rounds halves away from zero: 7 * 6 / 4
// is 10.5 and gives 11, and -7 gives -11.
int MulDivRound(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  return static_cast<int>(product >= 0 ? (product + denominator / 2) / denominator
                                       : (product - denominator / 2) / denominator);
}

// Stops an exception of the program's dialog procedure here, before it can unwind through the
// message dispatch. After the report the message counts as not handled, so DialogWindowProc passes
// it on to DefDlgProcA.
INT_PTR CallDialogProc(DLGPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    return proc(hwnd, msg, wParam, lParam);
  } catch (...) {
    char where[96];
    std::snprintf(where, sizeof where, "the dialog procedure (message 0x%04X)", msg);
    host::detail::ReportThrow(where, std::current_exception());
    return 0;
  }
}

// The control window whose widget holds the keyboard focus, or null.
HWND FocusedControl() {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return nullptr;
  for (const auto& window : host::detail::AllWindows()) {
    if (!window->control) continue;
    QWidget* widget = window->control->Widget();
    // The focus may sit on an inner widget, such as the edit field of a combo box, so an ancestor
    // of the focused widget matches too.
    if (widget == focus || widget->isAncestorOf(focus)) return window->handle;
  }
  return nullptr;
}

bool IsInside(HWND hwnd, HWND dialog) {
  // The walk starts at hwnd itself, so a dialog counts as inside itself, and controls nested in a
  // child page count for the outer dialog too.
  for (auto window = Find(hwnd); window; window = Find(window->parent))
    if (window->handle == dialog) return true;
  return false;
}

// Acts by WM_COMMAND rather than by a click on the widget. A dialog without a button of this id
// still gets the command, with a null lParam, so Escape reaches a dialog that has no Cancel
// button. A disabled button beeps and sends nothing.
void PressButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button != nullptr && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// The focused push button of the dialog answers Enter itself.
bool FocusedPushButton(HWND dialog, int* id) {
  HWND focused = FocusedControl();
  auto window = Find(focused);
  if (!window || !IsInside(focused, dialog) || window->cls->name != "BUTTON") return false;
  const DWORD type = window->style & BS_TYPEMASK;
  if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) return false;
  *id = static_cast<int>(window->id);
  return true;
}

// Packs the answer as DM_GETDEFID does: the button's id in the low word and DC_HASDEFID in the
// high word. 0 means there is no default button, which keeps a default button of id 0 distinct
// from none.
LRESULT DefaultId(HWND dialog) {
  for (const auto& child : host::detail::ChildrenOf(dialog)) {
    if (child->cls->name == "BUTTON" && (child->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(child->id), DC_HASDEFID));
  }
  return 0;
}

// Moves the default mark by BM_SETSTYLE, which also updates the window style that DefaultId reads.
// Check boxes, radio buttons and group boxes are left alone. An id that fits no push button leaves
// the dialog without a default.
void SetDefaultId(HWND dialog, int id) {
  for (const auto& child : host::detail::ChildrenOf(dialog)) {
    if (child->cls->name != "BUTTON") continue;
    const DWORD type = child->style & BS_TYPEMASK;
    if (type == BS_DEFPUSHBUTTON && static_cast<int>(child->id) != id)
      SendMessageA(child->handle, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    else if (type == BS_PUSHBUTTON && static_cast<int>(child->id) == id)
      SendMessageA(child->handle, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

// The first visible, enabled control with WS_TABSTOP: where the focus goes at the start.
HWND FirstTabStop(HWND dialog) {
  // Reads each control's own style bits, which works while the dialog itself is still hidden.
  for (const auto& child : host::detail::ChildrenOf(dialog)) {
    if ((child->style & WS_TABSTOP) && (child->style & WS_VISIBLE) && !(child->style & WS_DISABLED))
      return child->handle;
  }
  return nullptr;
}

// Places a top-level dialog: centred over its owner (or the screen) unless the template gives
// a position, which counts from the owner's client area (the screen with DS_ABSALIGN).
POINT TopLevelPosition(const DialogSpec& spec, int width, int height, int x, int y) {
  // A position of 0,0 counts as none given, and DS_CENTER wins over any position in the template.
  if ((spec.style & DS_CENTER) || (spec.x == 0 && spec.y == 0)) return CentredOver(spec.parent, width, height);
  if (spec.style & DS_ABSALIGN) return POINT{x, y};
  POINT origin{0, 0};
  if (spec.parent != nullptr) ClientToScreen(spec.parent, &origin);
  return POINT{origin.x + x, origin.y + y};
}

// The saver library's configuration dialog (template 2003) runs as a real dialog box.
[[maybe_unused]] const bool kConfigureRunnerInstalled = [] {
  // The initialiser runs for its side effect at program start: it registers the runner. The
  // constant only gives it a place to run.
  layer::host::SetConfigureDialogRunner([](HWND owner, int templateId, DLGPROC proc) {
    return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(static_cast<WORD>(templateId)), owner, proc, 0);
  });
  return true;
}();

}  // namespace

// Null for a window that CreateDialogWindow did not make and for a dialog already destroyed. Any
// message sent to the program may destroy the dialog, so look the state up again afterwards
// instead of keeping the pointer.
DialogState* StateOf(HWND hwnd) {
  auto& states = States();
  auto it = states.find(hwnd);
  return it == states.end() ? nullptr : it->second.get();
}

// Makes the empty, hidden dialog window and registers its state; controls, WM_INITDIALOG and
// showing are up to the caller. Returns null when the window cannot be made, and then no state is
// left behind.
HWND CreateDialogWindow(const DialogSpec& spec) {
  EnsureClasses();
  host::detail::App();
  const QFont font = DialogFont(spec.fontName, spec.pointSize);
  int baseX = 0, baseY = 0;
  BaseUnits(font, &baseX, &baseY);
  // A pixel size of 0 or more is used as it is; a negative one means the size comes from the
  // template's units. With base units 6 and 13, a template of 200 by 100 becomes 300 by 163
  // pixels.
  const int width = spec.pixelWidth >= 0 ? spec.pixelWidth : MulDivRound(spec.cx, baseX, 4);
  const int height = spec.pixelHeight >= 0 ? spec.pixelHeight : MulDivRound(spec.cy, baseY, 8);
  const int x = MulDivRound(spec.x, baseX, 4);
  const int y = MulDivRound(spec.y, baseY, 8);
  const bool child = (spec.style & WS_CHILD) != 0;
  const POINT at = child ? POINT{x, y} : TopLevelPosition(spec, width, height, x, y);
  // WS_VISIBLE is held back so that the dialog does not appear before its controls exist and
  // WM_INITDIALOG has run.
  HWND hwnd = CreateWindowExA(spec.exStyle, "#32770", spec.caption.c_str(), spec.style & ~WS_VISIBLE, at.x, at.y, width,
                              height, spec.parent, nullptr, spec.instance, nullptr);
  if (hwnd == nullptr) return nullptr;
  auto state = std::make_unique<DialogState>();
  state->hwnd = hwnd;
  state->modal = spec.modal;
  state->baseX = baseX;
  state->baseY = baseY;
  state->templateName = spec.templateName;
  States()[hwnd] = std::move(state);
  auto window = Find(hwnd);
  if (window->client) window->client->setFont(font);
  if (!child && window->frame) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    // WS_CAPTION is made of two bits, so the whole mask is compared: a style with just a border
    // still gets a frameless window.
    if ((spec.style & WS_CAPTION) != WS_CAPTION) flags |= Qt::FramelessWindowHint;
    window->frame->setWindowFlags(flags);
  }
  // Set last, so the messages sent during creation go to DefDlgProcA and the program's procedure
  // does not see them before the state is registered.
  SetWindowLongA(hwnd, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(spec.proc));
  return hwnd;
}

// Uses the same font and rounding as CreateDialogWindow, so the size matches the dialog made
// later. An unknown template gives 0 by 0.
SIZE TemplatePixels(const resources::Name& name) {
  auto dialog = resources::FindDialog(name);
  if (!dialog) return SIZE{0, 0};
  int baseX = 0, baseY = 0;
  BaseUnits(DialogFont(dialog->fontName, dialog->pointSize), &baseX, &baseY);
  return SIZE{MulDivRound(dialog->cx, baseX, 4), MulDivRound(dialog->cy, baseY, 8)};
}

HWND CreateFromTemplate(HINSTANCE instance, const resources::Name& name, HWND parent, DLGPROC proc, LPARAM param,
                        bool modal, bool asChild) {
  const std::string label = resources::DialogName(name);
  auto dialog = resources::FindDialog(name);
  if (!dialog) {
    std::fprintf(stderr, "savers: dialog template %s is not registered\n", label.c_str());
    SetLastError(1814);  // ERROR_RESOURCE_NAME_NOT_FOUND
    return nullptr;
  }
  if (!dialog->error.empty()) {
    std::fprintf(stderr, "savers: %s; the dialog is not made\n", dialog->error.c_str());
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DialogSpec spec;
  spec.instance = instance;
  spec.parent = parent;
  spec.style = dialog->style;
  // A dialog placed inside another window loses its frame and popup styles; WS_CHILD makes
  // CreateDialogWindow take the position, set to 0,0 below, as relative to the parent.
  if (asChild) spec.style = (spec.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME)) | WS_CHILD;
  spec.exStyle = dialog->exStyle;
  spec.caption = dialog->caption;
  spec.fontName = dialog->fontName;
  spec.pointSize = dialog->pointSize;
  spec.x = asChild ? 0 : dialog->x;
  spec.y = asChild ? 0 : dialog->y;
  spec.cx = dialog->cx;
  spec.cy = dialog->cy;
  spec.proc = proc;
  spec.modal = modal;
  spec.templateName = label;
  HWND hwnd = CreateDialogWindow(spec);
  if (hwnd == nullptr) return nullptr;
  const DialogState* state = StateOf(hwnd);
  for (const auto& item : dialog->items) {
    RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
    // Converts edges instead of sizes, so that neighbours still meet after rounding. With base
    // unit 6, x 5 and width 5 give 8 to 15, exactly where a control at x 10 starts; a width
    // rounded by itself would be 8 and overlap it.
    r = RECT{MulDivRound(r.left, state->baseX, 4), MulDivRound(r.top, state->baseY, 8),
             MulDivRound(r.right, state->baseX, 4), MulDivRound(r.bottom, state->baseY, 8)};
    // Ids are cut to 16 bits, as WM_COMMAND carries them: -1 becomes 65535.
    const auto id = static_cast<UINT_PTR>(static_cast<WORD>(item.id));
    HWND control =
        CreateWindowExA(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD, r.left, r.top,
                        r.right - r.left, r.bottom - r.top, hwnd, reinterpret_cast<HMENU>(id), instance, nullptr);
    if (control == nullptr) {
      std::fprintf(stderr, "savers: dialog template %s: control %d of class \"%s\" could not be made\n", label.c_str(),
                   item.id, item.className.c_str());
      // One control that fails gives up the whole dialog; destroying the window takes along the
      // controls made so far and the state.
      DestroyWindow(hwnd);
      return nullptr;
    }
    // A combo box's template height includes its open list; the closed box is one line.
    auto window = Find(control);
    if (window && window->control && std::string_view(window->control->Kind()) == "combobox")
      MoveWindow(control, r.left, r.top, r.right - r.left, window->control->Widget()->sizeHint().height(), FALSE);
  }
  HWND focus = FirstTabStop(hwnd);
  // Sent once all controls exist, so the procedure can fill them in.
  const LRESULT wantsFocus = SendMessageA(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param);
  DialogState* after = StateOf(hwnd);
  // The procedure may have destroyed the dialog during WM_INITDIALOG.
  if (after == nullptr || !IsWindow(hwnd)) return nullptr;
  if (wantsFocus && focus != nullptr && IsWindow(focus)) SetFocus(focus);
  // After an EndDialog during WM_INITDIALOG the dialog stays hidden, so it does not flash up.
  if ((dialog->style & WS_VISIBLE) && !after->ended) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

// Takes messages for all windows of the thread, so the others keep painting. The end is tested
// between messages, and GetMessageA blocks, so whatever ends the dialog must also cause a message;
// EndDialog posts one for this.
void RunModalLoop(HWND dialog, const std::function<bool()>& ended) {
  while (!ended() && IsWindow(dialog)) {
    MSG msg{};
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT is posted again with its exit code, so the loop outside this one ends as well.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (got < 0) return;
    if (!IsDialogMessageA(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

// A missing or hidden owner is replaced by the desktop. A dialog 300 wide over an area from 100 to
// 900 starts at 100 + (800 - 300) / 2 = 350.
POINT CentredOver(HWND owner, int width, int height) {
  RECT area{};
  if (owner != nullptr && IsWindowVisible(owner))
    GetWindowRect(owner, &area);
  else
    GetClientRect(GetDesktopWindow(), &area);
  return POINT{area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2};
}

// Runs the dialog, logs it and destroys it. The loop is skipped when EndDialog was already called
// during WM_INITDIALOG; such a dialog was not shown and is not logged.
INT_PTR RunModalToEnd(HWND dialog, HWND owner, const std::function<void(const DialogState&, INT_PTR)>& log) {
  const DialogState* state = StateOf(dialog);
  if (state != nullptr && !state->ended)
    RunModal(dialog, owner, [dialog] {
      const DialogState* s = StateOf(dialog);
      return s == nullptr || s->ended;
    });
  // Looked up again because the dialog may have been destroyed inside the loop. An end without
  // EndDialog, by destruction or WM_QUIT, gives 0.
  state = StateOf(dialog);
  const INT_PTR result = state != nullptr && state->ended ? state->result : 0;
  // The log must come before DestroyWindow, which frees the state it reads.
  if (state != nullptr && state->shown) log(*state, result);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

void RunModal(HWND dialog, HWND owner, const std::function<bool()>& ended) {
  // An owner that is already disabled, for example by an outer modal dialog, is left so at the end
  // too; enabling it would let input past that outer dialog.
  const bool ownerEnabled = owner != nullptr && IsWindowEnabled(owner);
  if (ownerEnabled) EnableWindow(owner, FALSE);
  if (auto window = Find(dialog)) window->modal = true;
  ShowWindow(dialog, SW_SHOW);
  if (DialogState* state = StateOf(dialog)) state->shown = true;
  // Posted rather than sent, so the answer is taken inside the loop below, once the dialog is up.
  if (layer::host::Automated()) PostMessageA(dialog, kTakeAnswer, 0, 0);
  RunModalLoop(dialog, ended);
  if (ownerEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
}

LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Handled before the dialog procedure is called, so the program does not see this internal
  // message.
  if (msg == kTakeAnswer) {
    TakeDialogAnswer(hwnd);
    return 0;
  }
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongA(hwnd, DWL_DLGPROC));
  if (proc != nullptr) {
    // Cleared first, so a procedure that handles a message without storing a result answers 0 and
    // not the leftover of an earlier message. A message nested inside another clears it too, so a
    // procedure must store its result after its last send to the same dialog.
    SetWindowLongA(hwnd, DWL_MSGRESULT, 0);
    const INT_PTR handled = CallDialogProc(proc, hwnd, msg, wParam, lParam);
    if (handled != 0) {
      // WM_INITDIALOG answers with the return value itself, other handled messages with the stored
      // DWL_MSGRESULT. If the procedure destroyed the window, there is no stored value left to
      // read.
      if (msg == WM_INITDIALOG || !IsWindow(hwnd)) return handled;
      return GetWindowLongA(hwnd, DWL_MSGRESULT);
    }
  }
  return DefDlgProcA(hwnd, msg, wParam, lParam);
}

}  // namespace layer::ui

using namespace layer::ui;

LRESULT DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_CLOSE: {
      // The close box stands for the Cancel button, when there is none or it is enabled.
      HWND cancel = GetDlgItem(hDlg, IDCANCEL);
      // Closing only asks: the command is posted and the dialog procedure decides whether to end
      // the dialog. A disabled Cancel button makes the close box do nothing.
      if (cancel == nullptr || IsWindowEnabled(cancel))
        PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case DM_GETDEFID: return DefaultId(hDlg);
    case DM_SETDEFID: SetDefaultId(hDlg, static_cast<int>(wParam)); return TRUE;
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL: return 0;
    case WM_NCDESTROY: {
      // The state goes last, after default processing. From then on StateOf gives null, which
      // RunModalToEnd takes as the end of the dialog.
      const LRESULT result = DefWindowProcA(hDlg, Msg, wParam, lParam);
      States().erase(hDlg);
      return result;
    }
    default: return DefWindowProcA(hDlg, Msg, wParam, lParam);
  }
}

// TRUE means the message is used up and must not be dispatched. Only Enter and Escape are taken
// here; messages for windows outside the dialog are left to the caller.
BOOL IsDialogMessageA(HWND hDlg, LPMSG lpMsg) {
  if (lpMsg == nullptr || hDlg == nullptr || !IsInside(lpMsg->hwnd, hDlg)) return FALSE;
  switch (lpMsg->message) {
    case WM_KEYDOWN:
      if (lpMsg->wParam == VK_RETURN) {
        int id = 0;
        if (!FocusedPushButton(hDlg, &id)) {
          // Asked by message, so a dialog procedure can give its own answer. Without DC_HASDEFID
          // in the high word, Enter stands for IDOK.
          const auto defId = static_cast<DWORD>(SendMessageA(hDlg, DM_GETDEFID, 0, 0));
          id = HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : IDOK;
        }
        PressButton(hDlg, id);
        return TRUE;
      }
      if (lpMsg->wParam == VK_ESCAPE) {
        PressButton(hDlg, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_KEYUP:
    // The rest of an Enter or Escape keystroke is swallowed as well, so the focused control does
    // not receive a stray character or key release.
    case WM_CHAR: return lpMsg->wParam == VK_RETURN || lpMsg->wParam == VK_ESCAPE ? TRUE : FALSE;
    default: return FALSE;
  }
}

INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  HWND hwnd = CreateFromTemplate(hInstance, layer::resources::Name::FromWin(lpTemplateName), hWndParent, lpDialogFunc,
                                 dwInitParam, true);
  // -1 tells a dialog that could not be made from one that ended with 0; it also covers a dialog
  // destroyed during WM_INITDIALOG.
  if (hwnd == nullptr) return -1;
  return RunModalToEnd(hwnd, hWndParent,
                       [hwnd](const DialogState& state, INT_PTR result) { LogDialog(hwnd, state, result); });
}

// Returns at once without a loop: the caller's message loop serves the dialog, and the caller ends
// it with DestroyWindow, as EndDialog would merely hide it.
HWND CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  return CreateFromTemplate(hInstance, layer::resources::Name::FromWin(lpTemplateName), hWndParent, lpDialogFunc,
                            dwInitParam, false);
}

// Marks and hides the dialog but does not destroy it, so the procedure can still read its controls
// after the call. RunModalToEnd destroys it once the loop has seen the mark. A second call
// replaces the result.
BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  DialogState* state = StateOf(hDlg);
  if (state == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  state->ended = true;
  state->result = nResult;
  ShowWindow(hDlg, SW_HIDE);
  PostMessageA(hDlg, WM_NULL, 0, 0);  // wakes the modal loop if the end came from a toolkit event
  return TRUE;
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
  // Uses the base units kept from the dialog's own font, so mapped rectangles line up with the
  // controls made from its template.
  const DialogState* state = StateOf(hDlg);
  if (state == nullptr || lpRect == nullptr) return FALSE;
  lpRect->left = MulDivRound(lpRect->left, state->baseX, 4);
  lpRect->right = MulDivRound(lpRect->right, state->baseX, 4);
  lpRect->top = MulDivRound(lpRect->top, state->baseY, 8);
  lpRect->bottom = MulDivRound(lpRect->bottom, state->baseY, 8);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  layer::host::detail::App();
  int x = 0, y = 0;
  // Units of the default 8 point font, x in the low word and y in the high one; a dialog with
  // another font has its own, which MapDialogRect applies.
  BaseUnits(DialogFont("", 8), &x, &y);
  return static_cast<LONG>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}
