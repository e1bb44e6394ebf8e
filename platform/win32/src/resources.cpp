// A program's registered resources on Windows: menus built item by item, dialog templates
// turned into in-memory templates, icons and cursors made from their file bytes, strings from
// the table. What is not registered is looked up in the module's own resources.

#define SAVERS_WIN32_BACKEND
#include "layer/resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dialog_script.h"
#include "layer/dialog_templates.h"
#include "names.h"
#include "win/dialog.h"
#include "win/prsht.h"
#include "win/user.h"

using layer::resources::FindData;
using layer::resources::Name;

namespace {

const Name kMenuType(4u);
const Name kIconType(3u);
const Name kCursorType(1u);

// ---- Menus ----

// The store keeps a menu as flags, id and zero-terminated text per item.
struct MenuItem {
  // Both fields are read in this order, as two UINTs, straight from the stored bytes.
  UINT flags, id;
  std::string text;
};

// Each record is 8 bytes of flags and id, then the text and its zero: an item "Open" takes 8 + 4 +
// 1 = 13 bytes. Fewer than 8 bytes left over end the list, and empty input gives an empty one.
std::vector<MenuItem> MenuItems(std::span<const std::uint8_t> bytes) {
  std::vector<MenuItem> items;
  std::size_t at = 0;
  while (at + 2 * sizeof(UINT) <= bytes.size()) {
    // The fields are copied out with memcpy because a text of odd length leaves the next record
    // unaligned.
    MenuItem item{};
    std::memcpy(&item.flags, bytes.data() + at, sizeof(UINT));
    std::memcpy(&item.id, bytes.data() + at + sizeof(UINT), sizeof(UINT));
    at += 2 * sizeof(UINT);
    const auto* text = reinterpret_cast<const char*>(bytes.data() + at);
    // The search for the zero stops at the end of the data. A last text without one is taken
    // whole, and `at` then lies one past the end, which ends the loop.
    const std::size_t length = strnlen(text, bytes.size() - at);
    item.text.assign(text, length);
    at += length + 1;
    items.push_back(std::move(item));
  }
  return items;
}

// Appends the items of one level from `at` on, up to the one marked MF_END.
void AppendLevel(HMENU menu, const std::vector<MenuItem>& items, std::size_t& at) {
  // `at` is shared by all levels of the recursion, so when a popup's level returns, it already
  // stands on the item after the popup's last child.
  while (at < items.size()) {
    const MenuItem& item = items[at++];
    const UINT state = item.flags & (MF_GRAYED | MF_CHECKED);
    if (item.flags & MF_POPUP) {
      HMENU popup = CreatePopupMenu();
      // A popup's children follow it directly in the list. They are appended before the popup
      // itself is attached, with its text, to the parent.
      AppendLevel(popup, items, at);
      AppendMenuA(menu, MF_POPUP | MF_STRING | state, reinterpret_cast<UINT_PTR>(popup), item.text.c_str());
    } else if (item.flags & MF_SEPARATOR) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(menu, MF_STRING | state, item.id, item.text.c_str());
    }
    // Tested only after the children are done: a popup that is itself the last of its level
    // carries MF_END, and must still get its own items before this level ends.
    if (item.flags & MF_END) return;
  }
}

// Makes a new menu at each call, which then belongs to the caller or to the window it is given to.
HMENU BuildMenu(std::span<const std::uint8_t> bytes) {
  const auto items = MenuItems(bytes);
  HMENU menu = CreateMenu();
  // The loop goes on after a top-level MF_END, so items stored behind it still land on the menu
  // bar instead of being dropped.
  std::size_t at = 0;
  while (at < items.size()) AppendLevel(menu, items, at);
  return menu;
}

// ---- Icons and cursors ----

// An icon or cursor from the bytes of a .png, .ico or .cur file (the first image of a file).
HICON BuildIcon(std::span<const std::uint8_t> file, bool icon, int hotX, int hotY) {
  std::vector<std::uint8_t> image(file.begin(), file.end());
  // 22 bytes are the 6-byte file header and one 16-byte directory entry. Type 1 is an icon file
  // and 2 a cursor file; other bytes, a .png among them, are used whole as the image.
  if (file.size() >= 22 && file[0] == 0 && file[1] == 0 && (file[2] == 1 || file[2] == 2)) {
    DWORD size = 0, offset = 0;
    std::memcpy(&size, file.data() + 6 + 8, 4);
    std::memcpy(&offset, file.data() + 6 + 12, 4);
    // Written as a subtraction because offset + size could wrap around in 32 bits. With a file of
    // 1000 bytes and an offset of 22, a size of 978 passes and 979 is refused.
    if (offset > file.size() || size > file.size() - offset) return nullptr;
    // The values in the file replace the hot spot the caller passed in, which therefore counts
    // only for images without a cursor directory.
    if (file[2] == 2) {  // a cursor's hot spot is in its directory entry
      WORD x = 0, y = 0;
      std::memcpy(&x, file.data() + 6 + 4, 2);
      std::memcpy(&y, file.data() + 6 + 6, 2);
      hotX = x;
      hotY = y;
    }
    image.assign(file.begin() + offset, file.begin() + offset + size);
  }
  // CreateIconFromResourceEx reads two WORDs, x and y, ahead of a cursor's image. Without them it
  // would take the first four bytes of the image for the hot spot.
  if (!icon) {  // a cursor resource starts with its hot spot
    const WORD hot[2] = {static_cast<WORD>(hotX), static_cast<WORD>(hotY)};
    image.insert(image.begin(), reinterpret_cast<const std::uint8_t*>(hot),
                 reinterpret_cast<const std::uint8_t*>(hot) + sizeof hot);
  }
  // With a width and height of 0 and no LR_DEFAULTSIZE, the image keeps its own size.
  return CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), icon, 0x00030000, 0, 0,
                                  LR_DEFAULTCOLOR);
}

// Returns the handle made earlier for this name, or makes it under the lock. Handles stay in the
// cache, so a caller must not destroy one: later calls would get the dead handle. `make` must not
// come back into Cached, as the mutex is not recursive.
template <typename Handle>
Handle Cached(std::map<std::pair<std::string, unsigned>, Handle>& cache, const Name& name,
              Handle (*make)(const Name&)) {
  // HCURSOR is the same type as HICON on Windows, so icons and cursors share this instantiation
  // and its mutex. The maps belong to the callers, which keeps an icon and a cursor of the same
  // name apart.
  static std::mutex lock;
  std::lock_guard guard(lock);
  const auto key = std::make_pair(name.Text(), name.Number());
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  Handle made = make(name);
  // A failure is not remembered, so the next request for the name tries again.
  if (made) cache.emplace(key, made);
  return made;
}

HICON RegisteredIcon(const Name& name) {
  static std::map<std::pair<std::string, unsigned>, HICON> cache;
  return Cached<HICON>(cache, name, [](const Name& n) -> HICON {
    const auto data = FindData(kIconType, n);
    return data.empty() ? nullptr : BuildIcon(data, true, 0, 0);
  });
}

HCURSOR RegisteredCursor(const Name& name) {
  static std::map<std::pair<std::string, unsigned>, HCURSOR> cache;
  return Cached<HCURSOR>(cache, name, [](const Name& n) -> HCURSOR {
    // Cursor data is two 32-bit hot spot coordinates followed by the file's bytes. The size test
    // also covers a name that is not registered, whose data is empty.
    const auto data = FindData(kCursorType, n);
    if (data.size() < 8) return nullptr;
    std::int32_t hot[2];
    std::memcpy(hot, data.data(), sizeof hot);
    return BuildIcon(data.subspan(8), false, hot[0], hot[1]);
  });
}

// ---- Dialog templates ----

class TemplateWriter {
 public:
  void Word(WORD w) { bytes_.push_back(w); }
  // The low word goes first, the order a DWORD has in memory on Windows.
  void Dword(DWORD d) {
    Word(LOWORD(d));
    Word(HIWORD(d));
  }
  void Text(const std::string& text) {
    // The length of -1 makes the count include the terminating zero: "OK" is written as three
    // words. If the conversion fails, a single zero word is written, so the template still has a
    // string in this place.
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::vector<wchar_t> wide(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), n);
    for (wchar_t c : wide) Word(static_cast<WORD>(c));
  }
  void AlignToDword() {
    // The vector counts words, so an odd size means the end is two bytes off a DWORD boundary.
    if (bytes_.size() % 2) Word(0);
  }
  // The pointer holds only until the next write, which may move the vector, so it is taken once
  // the template is finished.
  const DLGTEMPLATE* Data() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

 private:
  std::vector<WORD> bytes_;  // WORD-aligned throughout, as the template requires
};

// Gives the ordinal a dialog template can hold in place of one of the six built-in class names, or
// 0 when the class has to be written as text.
WORD PredefinedClass(const std::string& className) {
  const std::string name = layer::win32::Upper(className);
  if (name == "BUTTON") return 0x0080;
  if (name == "EDIT") return 0x0081;
  if (name == "STATIC") return 0x0082;
  if (name == "LISTBOX") return 0x0083;
  if (name == "SCROLLBAR") return 0x0084;
  if (name == "COMBOBOX") return 0x0085;
  return 0;
}

struct DialogData {
  TemplateWriter memory;
  std::vector<std::pair<int, Name>> icons;  // SS_ICON statics: control id and icon name
};

std::unique_ptr<DialogData> BuildDialog(const layer::resources::StoredDialog& d) {
  auto data = std::make_unique<DialogData>();
  TemplateWriter& t = data->memory;
  // DS_SETFONT is set whatever the stored style says, because a point size and face name are
  // always written below. Without the flag the system would read them as the first control.
  t.Dword(d.style | DS_SETFONT);
  t.Dword(d.exStyle);
  t.Word(static_cast<WORD>(d.items.size()));
  for (short v : {d.x, d.y, d.cx, d.cy}) t.Word(static_cast<WORD>(v));
  t.Word(0);  // no menu
  t.Word(0);  // the dialog class
  t.Text(d.caption);
  t.Word(d.fontName.empty() ? 8 : d.pointSize);
  t.Text(d.fontName.empty() ? "MS Shell Dlg" : d.fontName);
  for (const auto& item : d.items) {
    // The system expects each control's entry on a DWORD boundary, and the strings before it can
    // end on an odd word.
    t.AlignToDword();
    t.Dword(item.style | WS_CHILD);
    t.Dword(item.exStyle);
    for (short v : {item.x, item.y, item.cx, item.cy}) t.Word(static_cast<WORD>(v));
    t.Word(static_cast<WORD>(item.id));
    if (const WORD atom = PredefinedClass(item.className)) {
      // 0xFFFF tells the system that an ordinal follows here and not a class name.
      t.Word(0xFFFF);
      t.Word(atom);
    } else {
      t.Text(item.className);
    }
    // An icon static's text is the name of its icon. It is noted for SetIcons and left out of the
    // template, or the system would look for that icon in the module itself.
    const bool icon = layer::win32::Upper(item.className) == "STATIC" && (item.style & SS_TYPEMASK) == SS_ICON;
    if (icon) data->icons.emplace_back(item.id, Name(item.text.c_str()));
    t.Text(icon ? std::string() : item.text);
    t.Word(0);  // no creation data
  }
  return data;
}

// The program's dialog procedure, reached once the registered icons are on their statics.
struct DialogStart {
  DLGPROC proc;
  LPARAM parameter;
  const DialogData* data;
};

void SetIcons(HWND dialog, const DialogData& data) {
  // An icon that is not registered, or cannot be built, leaves its static empty and the dialog
  // still opens.
  for (const auto& [id, name] : data.icons)
    if (HICON icon = RegisteredIcon(name))
      SendDlgItemMessageA(dialog, id, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

INT_PTR CALLBACK StartDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages sent before WM_INITDIALOG, such as WM_SETFONT, get the default handling; the
  // program's procedure does not see them.
  if (message != WM_INITDIALOG) return FALSE;
  const auto* start = reinterpret_cast<const DialogStart*>(lParam);
  SetIcons(dialog, *start->data);
  // From here on, messages go straight to the program's procedure, including those its own
  // WM_INITDIALOG handling causes. That message itself is already under way, so it is passed on by
  // hand below, with the program's parameter in place of `start`.
  SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(start->proc));
  layer::win32::StartDialogScript(dialog);
  return start->proc ? start->proc(dialog, WM_INITDIALOG, wParam, start->parameter) : TRUE;
}

// A sheet's page from a registered template: the program's procedure and value, reached once
// the icons are on the page.
struct PageStart {
  DLGPROC proc;
  LPARAM parameter;
  const DialogData* data;
  PROPSHEETPAGEA page;  // the page as the program made it, for its WM_INITDIALOG
};

INT_PTR CALLBACK StartPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  // The system passes the page structure here, and its lParam is the PageStart that
  // SaversPropertySheetA put there. The program is then given its own page, with its own lParam,
  // in `start->page`.
  auto* start = reinterpret_cast<PageStart*>(reinterpret_cast<const PROPSHEETPAGEA*>(lParam)->lParam);
  if (start->data != nullptr) SetIcons(page, *start->data);
  SetWindowLongPtrA(page, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(start->proc));
  return start->proc ? start->proc(page, WM_INITDIALOG, wParam, reinterpret_cast<LPARAM>(&start->page)) : TRUE;
}

// Kept outside the sheet's structures because a sheet callback receives no pointer of the
// program's. SaversPropertySheetA sets it before the sheet is created.
PFNPROPSHEETCALLBACK programSheetCallback = nullptr;

int CALLBACK SheetCallback(HWND sheet, UINT message, LPARAM lParam) {
  if (message == PSCB_INITIALIZED) layer::win32::StartDialogScript(sheet);
  return programSheetCallback != nullptr ? programSheetCallback(sheet, message, lParam) : 0;
}

// The in-memory template of a registered dialog; null when the name is not registered.
const DialogData* RegisteredDialog(LPCSTR name) {
  static std::mutex lock;
  static std::map<const layer::resources::StoredDialog*, std::unique_ptr<DialogData>> built;
  auto stored = layer::resources::FindDialog(Name::FromWin(name));
  // A dialog stored with an error counts as not registered, so the callers turn to the module's
  // resources.
  if (!stored || !stored->error.empty()) return nullptr;
  std::lock_guard guard(lock);
  // Each stored dialog is built once and its template never freed, so the pointers handed out stay
  // valid for dialogs and pages that are still open.
  auto& data = built[stored.get()];
  if (!data) data = BuildDialog(*stored);
  return data.get();
}

// ---- Class menus ----

std::mutex classLock;
std::map<std::string, Name> classMenus;  // upper-cased class name -> its registered menu

std::string ClassKey(LPCSTR className) {
  // A class "name" below 65536 is an atom and not a pointer, and must not be read as text. Atom 49
  // gives the key "#49".
  if ((reinterpret_cast<ULONG_PTR>(className) >> 16) == 0) {
    std::string key(1, '#');  // an atom; appended, since "#" + text trips a false warning of GCC 12
    key += std::to_string(reinterpret_cast<ULONG_PTR>(className));
    return key;
  }
  return layer::win32::Upper(className);
}

// A registered class menu is built by CreateWindowExA: the system would look for it among the
// module's resources.
LPCSTR NoteClassMenu(LPCSTR className, LPCSTR menuName) {
  // A menu that is not registered keeps its name, and the system loads it as usual. For a
  // registered one the null returned makes the class menuless to the system.
  if (menuName == nullptr || FindData(kMenuType, Name::FromWin(menuName)).empty()) return menuName;
  std::lock_guard guard(classLock);
  classMenus.insert_or_assign(ClassKey(className), Name::FromWin(menuName));
  return nullptr;
}

}  // namespace

HMENU SaversLoadMenuA(HINSTANCE instance, LPCSTR name) {
  const auto data = FindData(kMenuType, Name::FromWin(name));
  return data.empty() ? LoadMenuA(instance, name) : BuildMenu(data);
}

HICON SaversLoadIconA(HINSTANCE instance, LPCSTR name) {
  // A null instance asks for one of the system's own icons, so the registered ones are passed
  // over.
  if (instance != nullptr)
    if (HICON icon = RegisteredIcon(Name::FromWin(name))) return icon;
  return LoadIconA(instance, name);
}

HCURSOR SaversLoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (instance != nullptr)
    if (HCURSOR cursor = RegisteredCursor(Name::FromWin(name))) return cursor;
  return LoadCursorA(instance, name);
}

int SaversLoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  std::string text;
  if (!layer::resources::FindString(id, &text)) return LoadStringA(instance, id, buffer, size);
  if (buffer == nullptr || size <= 0) return 0;
  // `size` counts the terminating zero. With a size of 4, "Screen" gives min(6, 3) = 3 characters,
  // so the buffer holds "Scr" and 3 is returned.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

ATOM SaversRegisterClassA(const WNDCLASSA* windowClass) {
  if (windowClass == nullptr) return RegisterClassA(windowClass);
  // The program's structure is const, so the menu name is changed in a copy.
  WNDCLASSA copy = *windowClass;
  copy.lpszMenuName = NoteClassMenu(copy.lpszClassName, copy.lpszMenuName);
  return RegisterClassA(&copy);
}

ATOM SaversRegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (windowClass == nullptr) return RegisterClassExA(windowClass);
  WNDCLASSEXA copy = *windowClass;
  copy.lpszMenuName = NoteClassMenu(copy.lpszClassName, copy.lpszMenuName);
  return RegisterClassExA(&copy);
}

HWND SaversCreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                           int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
  // For a child window the menu argument is its control id, so a null there is no request for a
  // menu. A menu passed by the program takes precedence over that of the class.
  if (menu == nullptr && !(style & WS_CHILD) && className != nullptr) {
    std::unique_lock guard(classLock);
    if (auto it = classMenus.find(ClassKey(className)); it != classMenus.end()) {
      // Copied before the lock is released, since another registration of the class may replace
      // the entry. Each window needs a menu of its own, because the system destroys it along with
      // the window.
      const Name name = it->second;
      guard.unlock();
      menu = BuildMenu(FindData(kMenuType, name));
    }
  }
  return CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu, instance, parameter);
}

namespace {

bool IsDialogLong(HWND window, int index) {
  if (index != DWLP_MSGRESULT && index != DWLP_USER) return false;
  // Room for "#32770" and its zero, with one to spare: a longer class name is cut to seven
  // characters and so cannot compare equal.
  char name[8] = {};
  return GetClassNameA(window, name, sizeof name) > 0 && std::strcmp(name, "#32770") == 0;
}

}  // namespace

LONG_PTR SaversGetWindowLongA(HWND window, int index) {
  // Negative indices and the dialog values can hold pointers, so they need the full width. Other
  // offsets are the program's own extra bytes, laid out in LONGs: eight bytes written at offset 0
  // would run over the value at 4.
  if (index < 0 || IsDialogLong(window, index)) return GetWindowLongPtrA(window, index);
  return GetWindowLongA(window, index);
}

LONG_PTR SaversSetWindowLongA(HWND window, int index, LONG_PTR value) {
  if (index < 0 || IsDialogLong(window, index)) return SetWindowLongPtrA(window, index, value);
  return SetWindowLongA(window, index, static_cast<LONG>(value));
}

INT_PTR SaversPropertySheetA(LPCPROPSHEETHEADERA header) {
  // Without PSH_PROPSHEETPAGE the header lists handles of pages already created, and there is
  // nothing here to replace.
  if (header == nullptr || !(header->dwFlags & PSH_PROPSHEETPAGE)) return PropertySheetA(header);
  PROPSHEETHEADERA sheet = *header;
  std::vector<PROPSHEETPAGEA> pages(header->nPages);
  // Sized once and never grown, because each page's lParam points at its element.
  std::vector<PageStart> starts(header->nPages);
  for (UINT i = 0; i < header->nPages; ++i) {
    // The step is the dwSize the program gave, which may differ from the size of the structure in
    // this build.
    const auto* given = reinterpret_cast<const PROPSHEETPAGEA*>(reinterpret_cast<const BYTE*>(header->ppsp) +
                                                                static_cast<std::size_t>(i) * header->ppsp->dwSize);
    PROPSHEETPAGEA& page = pages[i];
    page = *given;
    page.dwSize = sizeof page;
    // Copied before the changes below, so that the program's WM_INITDIALOG sees its own flags,
    // template name and lParam.
    starts[i] = {given->pfnDlgProc, given->lParam, nullptr, page};
    // pResource and pszTemplate share storage: an indirect page already holds a template there,
    // which must not be looked up as a name.
    if (!(page.dwFlags & PSP_DLGINDIRECT))
      if (const DialogData* data = RegisteredDialog(page.pszTemplate)) {
        page.dwFlags |= PSP_DLGINDIRECT;
        page.pResource = data->memory.Data();
        starts[i].data = data;
      }
    if (page.dwFlags & PSP_USEICONID)
      if (HICON icon = RegisteredIcon(Name::FromWin(page.pszIcon))) {
        // hIcon and pszIcon share storage too, so the flag has to change together with the value.
        page.dwFlags = (page.dwFlags & ~PSP_USEICONID) | PSP_USEHICON;
        page.hIcon = icon;
      }
    page.pfnDlgProc = StartPage;
    page.lParam = reinterpret_cast<LPARAM>(&starts[i]);
  }
  sheet.ppsp = pages.data();
  if (sheet.dwFlags & PSH_USEICONID)
    if (HICON icon = RegisteredIcon(Name::FromWin(sheet.pszIcon))) {
      sheet.dwFlags = (sheet.dwFlags & ~PSH_USEICONID) | PSH_USEHICON;
      sheet.hIcon = icon;
    }
  // Read before the flag is forced on below, while it still tells whether the program supplied a
  // callback.
  programSheetCallback = (sheet.dwFlags & PSH_USECALLBACK) ? sheet.pfnCallback : nullptr;
  sheet.dwFlags |= PSH_USECALLBACK;
  sheet.pfnCallback = SheetCallback;
  return PropertySheetA(&sheet);
}

INT_PTR SaversDialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM parameter) {
  const DialogData* data = RegisteredDialog(name);
  if (data == nullptr) return DialogBoxParamA(instance, name, owner, proc, parameter);
  // Can live on the stack, as DialogBoxIndirectParamA returns only when the dialog has ended.
  DialogStart start{proc, parameter, data};
  return DialogBoxIndirectParamA(instance, data->memory.Data(), owner, StartDialog, reinterpret_cast<LPARAM>(&start));
}

HWND SaversCreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM parameter) {
  const DialogData* data = RegisteredDialog(name);
  if (data == nullptr) return CreateDialogParamA(instance, name, owner, proc, parameter);
  DialogStart start{proc, parameter, data};  // read during the call, in WM_INITDIALOG
  return CreateDialogIndirectParamA(instance, data->memory.Data(), owner, StartDialog,
                                    reinterpret_cast<LPARAM>(&start));
}
