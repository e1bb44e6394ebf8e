// Property sheets: PropertySheetA, the tab row and the OK, Cancel and Apply buttons, the page
// changes and the notices in the order described in win/prsht.h.

#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <map>

#include "automation_ui.h"
#include "dialog_impl.h"
#include "host/cursors.h"
#include "host/window.h"
#include "layer/automation.h"
#include "sheet_impl.h"
#include "ui_classes.h"

// Holds a copy of the caller's page description. CreatePropertySheetPageA makes it, and
// DestroyPropertySheetPage frees it, which PropertySheetA calls itself for the handles it was
// given.
struct PropSheetPageHandle {
  PROPSHEETPAGEA page;
};

namespace layer::ui {
namespace {

// The map owns every open sheet by its window. It is made on first use and not destroyed at exit,
// so no message arriving late can meet a map already gone.
std::map<HWND, std::unique_ptr<Sheet>>& Sheets() {
  static auto* sheets = new std::map<HWND, std::unique_ptr<Sheet>>;
  return *sheets;
}

// A text argument that may be a string resource number.
std::string ResourceText(HINSTANCE instance, LPCSTR text) {
  // A pointer below 0x10000 is a string resource number, not an address. The buffer starts empty
  // and holds 255 characters, so a missing string gives an empty text and a longer one is cut.
  if (text == nullptr) return {};
  if (!IS_INTRESOURCE(text)) return text;
  char buffer[256] = "";
  LoadStringA(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buffer, sizeof buffer);
  return buffer;
}

// A dialog procedure's return value only tells whether it handled the message; the answer the
// sender sees travels in DWL_MSGRESULT.
void SetResult(HWND hwnd, LONG_PTR value) { SetWindowLongA(hwnd, DWL_MSGRESULT, value); }

// Asks the current page to let go, then sends PSN_APPLY to the pages in order, with `ok` telling
// OK from Apply. Pages never visited have no window and nothing to save. The first refusal ends
// the round, so later pages are not told; false means the sheet must stay open.
bool Apply(Sheet& sheet, bool ok) {
  if (!LeaveCurrent(sheet)) return false;
  for (int i = 0; i < static_cast<int>(sheet.pages.size()); ++i) {
    if (sheet.pages[static_cast<size_t>(i)]->hwnd == nullptr) continue;
    const LRESULT answer = NotifyPage(sheet, i, PSN_APPLY, ok ? TRUE : FALSE);
    if (answer == PSNRET_INVALID_NOCHANGEPAGE) {
      if (i != sheet.current) ActivatePage(sheet, i);
      return false;
    }
    if (answer == PSNRET_INVALID) return false;
  }
  // Everything is applied now, so the button stays disabled until a page sends PSM_CHANGED.
  if (HWND apply = GetDlgItem(sheet.hwnd, IDAPPLY)) EnableWindow(apply, FALSE);
  return true;
}

// A page change asked for by a program rather than by a click on a tab. The current page may
// refuse it, and choosing the page already shown sends no notices at all.
void ChangeTo(Sheet& sheet, int index) {
  if (index < 0 || index >= static_cast<int>(sheet.pages.size()) || index == sheet.current) return;
  if (!LeaveCurrent(sheet)) return;
  ActivatePage(sheet, index);
}

// Button clicks, PSM_PRESSBUTTON and scripted answers all come through here and so behave alike.
// OK and Apply do nothing in a wizard.
void Press(Sheet& sheet, int button) {
  switch (button) {
    case PSBTN_BACK: WizardBack(sheet); break;
    case PSBTN_NEXT: WizardNext(sheet); break;
    case PSBTN_FINISH: WizardFinish(sheet); break;
    case PSBTN_OK:
      // The sheet ends with 1 only after every page has accepted; otherwise it stays open.
      if (!sheet.wizard && Apply(sheet, true)) EndSheet(sheet, 1);
      break;
    case PSBTN_APPLYNOW:
      if (!sheet.wizard) Apply(sheet, false);
      break;
    case PSBTN_CANCEL: CancelSheet(sheet, false); break;
    default: break;
  }
}

INT_PTR CALLBACK SheetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Sheet* sheet = SheetOf(hwnd);
  // Messages sent while the window is being created arrive before PropertySheetA has entered the
  // sheet in the map.
  if (sheet == nullptr) return FALSE;
  switch (msg) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: Press(*sheet, PSBTN_OK); return TRUE;
        case IDCANCEL: Press(*sheet, PSBTN_CANCEL); return TRUE;
        case IDAPPLY: Press(*sheet, PSBTN_APPLYNOW); return TRUE;
        case IDD_PSBACK: Press(*sheet, PSBTN_BACK); return TRUE;
        case IDD_PSNEXT: Press(*sheet, PSBTN_NEXT); return TRUE;
        case IDD_PSFINISH: Press(*sheet, PSBTN_FINISH); return TRUE;
        default: return FALSE;
      }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header == nullptr || header->hwndFrom != sheet->tab) return FALSE;
      if (header->code == TCN_SELCHANGING) {
        // TRUE forbids the tab change, so a page that refuses PSN_KILLACTIVE keeps its tab
        // selected.
        SetResult(hwnd, LeaveCurrent(*sheet) ? FALSE : TRUE);
        return TRUE;
      }
      if (header->code == TCN_SELCHANGE) {
        // The old page already agreed during TCN_SELCHANGING. Calling ChangeTo here would ask it a
        // second time.
        ActivatePage(*sheet, static_cast<int>(SendMessageA(sheet->tab, TCM_GETCURSEL, 0, 0)));
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE: CancelSheet(*sheet, true); return TRUE;
    // The pages are child windows and would not hear of the sheet's activation, so it is passed on
    // to those already made. FALSE leaves the default handling in place.
    case WM_ACTIVATE:
      for (const auto& page : sheet->pages)
        if (page->hwnd != nullptr) SendMessageA(page->hwnd, WM_ACTIVATE, wParam, lParam);
      return FALSE;
    case WM_DISPLAYCHANGE:
      for (const auto& page : sheet->pages)
        if (page->hwnd != nullptr) SendMessageA(page->hwnd, WM_DISPLAYCHANGE, wParam, lParam);
      return FALSE;
    case DM_GETDEFID:
      // Enter presses the button named here: the wizard's current default, or OK on a tabbed
      // sheet.
      SetResult(hwnd, MAKELONG(static_cast<WORD>(sheet->wizard ? WizardDefaultId(*sheet) : IDOK), DC_HASDEFID));
      return TRUE;
    case PSM_SETWIZBUTTONS:
      if (sheet->wizard) SetWizardButtons(*sheet, static_cast<DWORD>(lParam));
      return TRUE;
    case PSM_PRESSBUTTON: Press(*sheet, static_cast<int>(wParam)); return TRUE;
    case PSM_CHANGED:
      // A wizard and a sheet made with PSH_NOAPPLYNOW have no such button, and the message then
      // changes nothing.
      if (HWND apply = GetDlgItem(hwnd, IDAPPLY)) EnableWindow(apply, TRUE);
      return TRUE;
    case PSM_UNCHANGED: return TRUE;
    case PSM_APPLY: SetResult(hwnd, Apply(*sheet, false) ? TRUE : FALSE); return TRUE;
    case PSM_CANCELTOCLOSE:
      SetDlgItemTextA(hwnd, IDCANCEL, "Close");
      if (HWND ok = GetDlgItem(hwnd, IDOK)) EnableWindow(ok, FALSE);
      return TRUE;
    case PSM_SETCURSEL: {
      int index = static_cast<int>(wParam);
      // A handle takes precedence over the index. Pages are copies, so they are matched by
      // template pointer; when none matches, the index in wParam stands.
      if (lParam != 0) {
        const auto* handle = reinterpret_cast<const PropSheetPageHandle*>(lParam);
        for (size_t i = 0; i < sheet->pages.size(); ++i)
          if (sheet->pages[i]->psp.pszTemplate == handle->page.pszTemplate) index = static_cast<int>(i);
      }
      ChangeTo(*sheet, index);
      SetResult(hwnd, TRUE);
      return TRUE;
    }
    case PSM_SETTITLEA: {
      const std::string title = ResourceText(nullptr, reinterpret_cast<LPCSTR>(lParam));
      // The joined text is a temporary that lasts to the end of this statement, long enough for
      // the call.
      SetWindowTextA(hwnd, (wParam & PSH_PROPTITLE) ? ("Properties for " + title).c_str() : title.c_str());
      return TRUE;
    }
    case PSM_SETFINISHTEXTA:
      if (sheet->wizard) {
        SetDlgItemTextA(hwnd, IDD_PSFINISH, reinterpret_cast<LPCSTR>(lParam));
        // Adds Finish and keeps Back only if it was enabled before; the other button bits are
        // dropped.
        SetWizardButtons(*sheet, PSWIZB_FINISH | (sheet->wizardButtons & PSWIZB_BACK));
      }
      return TRUE;
    case PSM_GETTABCONTROL: SetResult(hwnd, reinterpret_cast<LONG_PTR>(sheet->tab)); return TRUE;
    case PSM_GETCURRENTPAGEHWND:
      // Before the first page is activated `current` is negative, and the answer is null.
      SetResult(hwnd, sheet->current >= 0
                          ? reinterpret_cast<LONG_PTR>(sheet->pages[static_cast<size_t>(sheet->current)]->hwnd)
                          : 0);
      return TRUE;
    default: return FALSE;
  }
}

// The pages of a header: an array of PROPSHEETPAGEA (each dwSize long) or of handles.
bool CollectPages(const PROPSHEETHEADERA& header, Sheet* sheet) {
  // Copies each description into the sheet and checks its template. Page windows are made only
  // when first visited, so a broken template has to be found here, before the sheet has a window.
  // One bad page refuses the whole sheet.
  for (UINT i = 0; i < header.nPages; ++i) {
    PROPSHEETPAGEA psp{};
    if (header.dwFlags & PSH_PROPSHEETPAGE) {
      const auto* base = reinterpret_cast<const BYTE*>(header.ppsp);
      // The step comes from the first page's dwSize, so longer structures are stepped over whole:
      // page 2 lies at twice the stride. Only the part that PROPSHEETPAGEA describes is copied.
      const DWORD stride = std::max<DWORD>(header.ppsp[0].dwSize, sizeof(PROPSHEETPAGEA));
      psp = *reinterpret_cast<const PROPSHEETPAGEA*>(base + static_cast<size_t>(stride) * i);
    } else {
      if (header.phpage == nullptr || header.phpage[i] == nullptr) return false;
      psp = header.phpage[i]->page;
    }
    if (psp.dwFlags & PSP_DLGINDIRECT) {
      std::fprintf(stderr, "savers: PropertySheetA: page %u: in-memory templates are not supported\n", i);
      return false;
    }
    const auto name = resources::Name::FromWin(psp.pszTemplate);
    auto dialog = resources::FindDialog(name);
    if (!dialog || !dialog->error.empty()) {
      std::fprintf(stderr, "savers: PropertySheetA: page %u: %s\n", i,
                   dialog ? dialog->error.c_str()
                          : ("dialog template " + resources::DialogName(name) + " is not registered").c_str());
      return false;
    }
    auto page = std::make_unique<SheetPage>();
    page->psp = psp;
    // Without PSP_USETITLE the tab shows the caption of the page's template.
    page->title = (psp.dwFlags & PSP_USETITLE) ? ResourceText(psp.hInstance, psp.pszTitle) : dialog->caption;
    if (psp.dwFlags & PSP_USEHICON) page->icon = psp.hIcon;
    // Runs after the handle case, so the resource wins when both flags are set.
    if (psp.dwFlags & PSP_USEICONID) page->icon = LoadIconA(psp.hInstance, psp.pszIcon);
    // Each page is a separate allocation, so its address holds while the vector grows;
    // ActivatePage hands out a pointer to its psp.
    sheet->pages.push_back(std::move(page));
  }
  return !sheet->pages.empty();
}

// With PSH_USEPSTARTPAGE the page is found by its title, compared exactly. An unknown title or an
// index past the end starts at the first page.
int StartPage(const PROPSHEETHEADERA& header, const Sheet& sheet) {
  if (header.dwFlags & PSH_USEPSTARTPAGE) {
    const std::string title = ResourceText(header.hInstance, header.pStartPage);
    for (size_t i = 0; i < sheet.pages.size(); ++i)
      if (sheet.pages[i]->title == title) return static_cast<int>(i);
    return 0;
  }
  return header.nStartPage < sheet.pages.size() ? static_cast<int>(header.nStartPage) : 0;
}

void LogSheet(const Sheet& sheet, const DialogState& state, INT_PTR result) {
  std::vector<std::string> pages;
  for (const auto& page : sheet.pages) pages.push_back(page->title);
  std::string answer = state.answer;
  // A sheet closed by hand has no scripted answer, so one is derived from the result: above 0 is
  // "ok" or "finish", anything else "cancel".
  if (answer.empty()) answer = result > 0 ? (sheet.wizard ? "finish" : "ok") : "cancel";
  automation::LogUi(automation::JsonRecord(sheet.wizard ? "wizard" : "propertysheet")
                        .Text("caption", sheet.caption)
                        .Texts("pages", pages)
                        .Text("answer", answer)
                        .Number("result", result));
}

}  // namespace

// Uses find rather than the index operator, which would enter an empty sheet for every unknown
// window.
Sheet* SheetOf(HWND hwnd) {
  auto it = Sheets().find(hwnd);
  return it == Sheets().end() ? nullptr : it->second.get();
}

bool IsSheet(HWND hwnd) { return SheetOf(hwnd) != nullptr; }

// Returns the page's answer, or 0 for an index out of range or a page without a window; callers
// read 0 as no objection. The notice may live on the stack, since SendMessageA returns only after
// the page has dealt with it.
LRESULT NotifyPage(const Sheet& sheet, int index, UINT code, LPARAM lParam) {
  if (index < 0 || index >= static_cast<int>(sheet.pages.size())) return 0;
  HWND page = sheet.pages[static_cast<size_t>(index)]->hwnd;
  if (page == nullptr) return 0;
  PSHNOTIFY notice{};
  notice.hdr.hwndFrom = sheet.hwnd;
  notice.hdr.idFrom = 0;
  notice.hdr.code = code;
  notice.lParam = lParam;
  return SendMessageA(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
}

// Any answer but 0 to PSN_KILLACTIVE refuses. Before the first activation there is no page to ask.
bool LeaveCurrent(Sheet& sheet) {
  return sheet.current < 0 || NotifyPage(sheet, sheet.current, PSN_KILLACTIVE, 0) == 0;
}

// Does not ask the old page, so callers go through LeaveCurrent first. Returns -1 for a bad index,
// a page that cannot be made or a wizard page that declines, else the page's own answer to
// PSN_SETACTIVE.
LRESULT ActivatePage(Sheet& sheet, int index) {
  if (index < 0 || index >= static_cast<int>(sheet.pages.size())) return -1;
  SheetPage& page = *sheet.pages[static_cast<size_t>(index)];
  if (page.hwnd == nullptr) {
    // The page receives its own PROPSHEETPAGEA as the WM_INITDIALOG parameter. It is then fitted
    // to sheet.area, which LayOutSheet must have set by now.
    page.hwnd = CreateFromTemplate(page.psp.hInstance, resources::Name::FromWin(page.psp.pszTemplate), sheet.hwnd,
                                   page.psp.pfnDlgProc, reinterpret_cast<LPARAM>(&page.psp), false, true);
    if (page.hwnd == nullptr) return -1;
    const RECT& a = sheet.area;
    MoveWindow(page.hwnd, a.left, a.top, a.right - a.left, a.bottom - a.top, TRUE);
  }
  // Sent while the page is still hidden, so it can fill its controls before it is seen.
  const LRESULT answer = NotifyPage(sheet, index, PSN_SETACTIVE, 0);
  // `current` has not changed yet, so a wizard keeps showing the old page. The new window is kept
  // for a later visit.
  if (answer == -1 && sheet.wizard) return -1;
  const int previous = sheet.current;
  sheet.current = index;
  if (sheet.tab != nullptr) SendMessageA(sheet.tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowWindow(page.hwnd, SW_SHOW);
  // On a repeated activation both indexes are equal, and hiding the "old" page would hide the one
  // just shown.
  if (previous >= 0 && previous != index) {
    if (HWND old = sheet.pages[static_cast<size_t>(previous)]->hwnd) ShowWindow(old, SW_HIDE);
  }
  return answer;
}

// Only pages whose template is a resource number can match; -1 when none does.
int PageByTemplateId(const Sheet& sheet, LRESULT id) {
  for (size_t i = 0; i < sheet.pages.size(); ++i) {
    const LPCSTR name = sheet.pages[i]->psp.pszTemplate;
    if (IS_INTRESOURCE(name) && static_cast<LRESULT>(reinterpret_cast<ULONG_PTR>(name)) == id)
      return static_cast<int>(i);
  }
  return -1;
}

// The window and the Sheet outlive this call: RunModalToEnd destroys the window later, and
// PropertySheetA then drops the Sheet.
void EndSheet(Sheet& sheet, INT_PTR result) { EndDialog(sheet.hwnd, result); }

void CancelSheet(Sheet& sheet, bool closeBox) {
  // Every page that has a window hears PSN_RESET before the sheet ends, and none can refuse. The
  // parameter tells the close box from the Cancel button.
  for (int i = 0; i < static_cast<int>(sheet.pages.size()); ++i)
    NotifyPage(sheet, i, PSN_RESET, closeBox ? TRUE : FALSE);
  EndSheet(sheet, 0);
}

HWND MakeSheetButton(const Sheet& sheet, int id, const char* text, DWORD style, int x, int y, int width, int height) {
  // For a child window the menu argument carries the control id, which SheetProc gets back in
  // WM_COMMAND.
  return CreateWindowExA(0, "BUTTON", text, style | WS_CHILD | WS_VISIBLE, x, y, width, height, sheet.hwnd,
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
}

// True means that the answer suits this kind of sheet, not that the sheet has ended: a page may
// still refuse. "ok" given to a wizard presses Finish.
bool SheetAnswer(HWND hwnd, const std::string& answer) {
  Sheet* sheet = SheetOf(hwnd);
  if (sheet == nullptr) return false;
  if (answer == "cancel")
    Press(*sheet, PSBTN_CANCEL);
  else if (answer == "ok")
    Press(*sheet, sheet->wizard ? PSBTN_FINISH : PSBTN_OK);
  else if (answer == "apply" && !sheet->wizard) {
    // As a user would: only a sheet with an Apply button, and while it can be pressed.
    HWND apply = GetDlgItem(sheet->hwnd, IDAPPLY);
    if (apply == nullptr || !IsWindowEnabled(apply)) return false;
    Press(*sheet, PSBTN_APPLYNOW);
  } else if (answer == "next" && sheet->wizard)
    Press(*sheet, PSBTN_NEXT);
  else if (answer == "back" && sheet->wizard)
    Press(*sheet, PSBTN_BACK);
  else if (answer == "finish" && sheet->wizard)
    Press(*sheet, PSBTN_FINISH);
  else
    return false;
  return true;
}

}  // namespace layer::ui

using namespace layer::ui;

namespace {

// The page area's size: that of the largest page.
SIZE LargestPage(const Sheet& sheet) {
  SIZE largest{0, 0};
  for (const auto& page : sheet.pages) {
    // Measured from the templates, because the page windows do not exist yet.
    const SIZE size = TemplatePixels(layer::resources::Name::FromWin(page->psp.pszTemplate));
    // Width and height are taken separately: pages of 200 x 100 and 150 x 180 give an area of 200
    // x 180.
    largest.cx = std::max(largest.cx, size.cx);
    largest.cy = std::max(largest.cy, size.cy);
  }
  return largest;
}

void SetSheetIcon(HWND hwnd, const PROPSHEETHEADERA& header) {
  if (!(header.dwFlags & (PSH_USEICONID | PSH_USEHICON))) return;
  // A ready handle goes before the resource when both flags are set.
  const HICON icon = (header.dwFlags & PSH_USEHICON) ? header.hIcon : LoadIconA(header.hInstance, header.pszIcon);
  auto window = layer::host::detail::Find(hwnd);
  if (window && window->frame) window->frame->setWindowIcon(layer::host::detail::IconOf(icon));
}

// The tab control over the page area, a tab a page; the top of the page area below it.
int MakeTabs(Sheet& sheet, int width) {
  // The height of 24 is provisional; the real one is known only after the tabs are in and may have
  // wrapped into several rows.
  sheet.tab =
      CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, kMargin, kMargin, width - 2 * kMargin,
                      24, sheet.hwnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDD_PSTAB)), nullptr, nullptr);
  for (size_t i = 0; i < sheet.pages.size(); ++i) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    // A copy, because TCITEMA takes a pointer to writable text.
    std::string title = sheet.pages[i]->title;
    item.pszText = title.data();
    SendMessageA(sheet.tab, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    if (sheet.pages[i]->icon != nullptr)
      SendMessageA(sheet.tab, kTabSetIcon, i, reinterpret_cast<LPARAM>(sheet.pages[i]->icon));
  }
  // As tall as its rows of tabs at the sheet's width.
  RECT rows{0, 0, width - 2 * kMargin, 0};
  // With FALSE the message turns the control's rectangle into the area left below its tabs. The
  // rectangle starts at 0, so its new top is the height of the tab rows.
  SendMessageA(sheet.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rows));
  const int tabHeight = rows.top;
  MoveWindow(sheet.tab, kMargin, kMargin, width - 2 * kMargin, tabHeight, FALSE);
  return kMargin + tabHeight + 4;
}

// OK, Cancel and (unless the header says no) Apply, from the right edge leftwards.
void MakeSheetButtons(Sheet& sheet, const PROPSHEETHEADERA& header, int width, int top) {
  // x is the left edge of the next button. Without Apply, Cancel takes the rightmost place.
  int x = width - kMargin - kButtonWidth;
  if (!(header.dwFlags & PSH_NOAPPLYNOW)) {
    HWND button =
        MakeSheetButton(sheet, IDAPPLY, "&Apply", BS_PUSHBUTTON | WS_TABSTOP, x, top, kButtonWidth, kButtonHeight);
    // Nothing has changed yet; PSM_CHANGED from a page enables it.
    EnableWindow(button, FALSE);
    x -= kButtonWidth + 6;
  }
  MakeSheetButton(sheet, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, x, top, kButtonWidth, kButtonHeight);
  x -= kButtonWidth + 6;
  MakeSheetButton(sheet, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, x, top, kButtonWidth, kButtonHeight);
}

// The sheet's window, as wide as its largest page needs; null when it cannot be made.
HWND MakeSheetWindow(Sheet& sheet, const PROPSHEETHEADERA& header) {
  const SIZE page = LargestPage(sheet);
  DialogSpec spec;
  spec.instance = header.hInstance;
  spec.parent = header.hwndParent;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  spec.caption = sheet.caption;
  spec.proc = SheetProc;
  spec.modal = true;
  spec.templateName = sheet.wizard ? "wizard" : "propertysheet";
  // A tabbed sheet needs 8 pixels more, 4 on each side of the page, matching the left edge that
  // LayOutSheet uses.
  spec.pixelWidth = page.cx + 2 * kMargin + (sheet.wizard ? 0 : 8);
  // The height depends on the rows of tabs, and those on the window's width, so LayOutSheet sets
  // it afterwards.
  spec.pixelHeight = 0;
  HWND hwnd = CreateDialogWindow(spec);
  if (hwnd == nullptr) return nullptr;
  sheet.hwnd = hwnd;
  SetSheetIcon(hwnd, header);
  return hwnd;
}

// The sheet's tabs (or a wizard's buttons), page area and buttons, the sheet centred over its
// owner.
void LayOutSheet(Sheet& sheet, const PROPSHEETHEADERA& header) {
  const SIZE page = LargestPage(sheet);
  // The width is read back from the window itself, and tabs and buttons are placed by it.
  RECT frame{};
  GetWindowRect(sheet.hwnd, &frame);
  const int width = frame.right - frame.left;
  const int top = sheet.wizard ? kMargin : MakeTabs(sheet, width);
  const int left = sheet.wizard ? kMargin : kMargin + 4;
  // Page windows are moved to exactly this rectangle when ActivatePage makes them, so it must be
  // set before the first page is activated.
  sheet.area = RECT{left, top, left + page.cx, top + page.cy};
  const int buttonsTop = sheet.area.bottom + kMargin + (sheet.wizard ? 0 : 4);
  if (sheet.wizard)
    MakeWizardButtons(sheet, kMargin, buttonsTop, width - 2 * kMargin);
  else
    MakeSheetButtons(sheet, header, width, buttonsTop);
  // Centred on the owner or the screen now that the size is known.
  const int height = buttonsTop + kButtonHeight + kMargin;
  const POINT at = CentredOver(header.hwndParent, width, height);
  MoveWindow(sheet.hwnd, at.x, at.y, width, height, FALSE);
}

}  // namespace

// Runs the sheet from its header to its end. Returns -1 when it cannot be made, otherwise the
// result it ended with: 1 from OK, 0 from a cancel.
INT_PTR PropertySheetA(LPCPROPSHEETHEADERA lppsph) {
  // The flag decides which of the two page pointers is in use, and only that one is tested;
  // CollectPages reads through it without a further look.
  if (lppsph == nullptr || lppsph->nPages == 0 ||
      ((lppsph->dwFlags & PSH_PROPSHEETPAGE) ? lppsph->ppsp == nullptr : lppsph->phpage == nullptr)) {
    std::fprintf(stderr, "savers: PropertySheetA: no pages\n");
    return -1;
  }
  EnsureClasses();
  auto owned = std::make_unique<Sheet>();
  // Stays valid after `owned` moves into the map, since only the pointer moves and not the Sheet.
  Sheet& sheet = *owned;
  sheet.wizard = (lppsph->dwFlags & PSH_WIZARD) != 0;
  sheet.flags = lppsph->dwFlags;
  if (!CollectPages(*lppsph, &sheet)) return -1;
  const std::string caption = ResourceText(lppsph->hInstance, lppsph->pszCaption);
  sheet.caption = (lppsph->dwFlags & PSH_PROPTITLE) ? "Properties for " + caption : caption;

  HWND hwnd = MakeSheetWindow(sheet, *lppsph);
  if (hwnd == nullptr) return -1;
  // Must come before the layout and the first page: from here on SheetProc can find the sheet and
  // answer the notices and PSM_ messages they send.
  Sheets()[hwnd] = std::move(owned);
  LayOutSheet(sheet, *lppsph);

  // The callback sees the finished layout, but no page has been activated yet.
  if ((lppsph->dwFlags & PSH_USECALLBACK) && lppsph->pfnCallback != nullptr) lppsph->pfnCallback(hwnd, 1, 0);
  ActivatePage(sheet, StartPage(*lppsph, sheet));

  // A page may already have ended the sheet while it was activated; RunModalToEnd then skips the
  // loop. The log function uses `sheet`, so it has to run before the erase below.
  const INT_PTR result = RunModalToEnd(hwnd, lppsph->hwndParent,
                                       [&sheet](const DialogState& state, INT_PTR r) { LogSheet(sheet, state, r); });
  // Destroys the Sheet, and `sheet` must not be used after this line.
  Sheets().erase(hwnd);
  // Pages handed over as handles belong to the sheet from now on.
  if (!(lppsph->dwFlags & PSH_PROPSHEETPAGE))
    for (UINT i = 0; i < lppsph->nPages; ++i) DestroyPropertySheetPage(lppsph->phpage[i]);
  return result;
}

HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA constPropSheetPagePointer) {
  if (constPropSheetPagePointer == nullptr) return nullptr;
  // Copies the structure alone, so the strings and the template name it points to must last as
  // long as the handle and its sheet.
  return new PropSheetPageHandle{*constPropSheetPagePointer};
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPage) {
  // A null handle does no harm here. Handles passed to PropertySheetA are freed there once the
  // sheet has run and must not be destroyed again.
  delete hPage;
  return TRUE;
}
