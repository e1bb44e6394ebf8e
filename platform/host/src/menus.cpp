// Menus: loaded from registered templates or built with CreateMenu/AppendMenuA, shown as a
// window's menu bar or tracked as a pop-up. Under automation a pop-up takes the next scripted
// answer ("menu:ID") instead of waiting for a click.

#include "menus.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "core/strings.h"
#include "host/app.h"
#include "host/widget.h"
#include "layer/automation.h"
#include "layer/host.h"
#include "layer/resources.h"
#include "queue.h"

namespace layer::host::detail {
namespace {

// MF_POPUP in `flags` decides which field counts: `sub` when it is set, `id` otherwise.
struct Item {
  UINT flags = 0;
  UINT_PTR id = 0;
  std::string text;
  HMENU sub = nullptr;
};

struct Menu {
  bool popup = false;
  std::vector<Item> items;
};

// `lock` guards the handle table and `next`. It is released before a menu's items are used, so
// functions that walk items can call FindMenu again.
struct Menus {
  std::mutex lock;
  std::map<HMENU, std::shared_ptr<Menu>> all;
  ULONG_PTR next = 0x20010;
};

Menus& TheMenus() {
  static auto* menus = new Menus;
  return *menus;
}

HMENU NewMenu(bool popup) {
  auto& menus = TheMenus();
  std::lock_guard guard(menus.lock);
  HMENU handle = reinterpret_cast<HMENU>(menus.next);
  // Numbers are not reused, so the handle of a destroyed menu is not found again and can't name a
  // newer one.
  menus.next += 4;
  menus.all[handle] = std::make_shared<Menu>(Menu{popup, {}});
  return handle;
}

// The shared pointer keeps the menu alive for the caller even if DestroyMenu removes it from the
// table meanwhile.
std::shared_ptr<Menu> FindMenu(HMENU handle) {
  auto& menus = TheMenus();
  std::lock_guard guard(menus.lock);
  auto it = menus.all.find(handle);
  return it == menus.all.end() ? nullptr : it->second;
}

// Reads one level of a registered template; `pos` moves past it.
bool ReadLevel(std::span<const std::uint8_t> data, size_t* pos, HMENU into, int depth) {
  // Limits recursion on deeply nested data: the top level is 0, so nine levels can be read.
  if (depth > 8) return false;
  while (*pos < data.size()) {
    // A record is two integers, the flags and the id, followed by a text that ends in a zero byte.
    UINT fields[2];
    if (*pos + sizeof fields > data.size()) return false;
    // Copied rather than cast, because the texts before it can leave a record at an unaligned
    // address.
    std::memcpy(fields, data.data() + *pos, sizeof fields);
    *pos += sizeof fields;
    const auto* text = reinterpret_cast<const char*>(data.data() + *pos);
    const size_t length = strnlen(text, data.size() - *pos);
    // Without a zero byte before the end, strnlen returns all that is left and the template is
    // refused. After this check `text` can be used as a C string.
    if (*pos + length >= data.size()) return false;
    *pos += length + 1;
    const UINT flags = fields[0];
    // MF_END only marks the last record of a level, so it isn't stored. MF_POPUP is added back for
    // records that do get a sub-menu.
    const UINT kept = flags & ~(MF_END | MF_POPUP);
    if (flags & MF_POPUP) {
      HMENU sub = NewMenu(true);
      // The records of the sub-menu follow its own record directly, so they are read before the
      // next item of this level.
      if (!ReadLevel(data, pos, sub, depth + 1)) return false;
      AppendMenuA(into, kept | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text);
    } else {
      AppendMenuA(into, kept, fields[1], (flags & MF_SEPARATOR) ? nullptr : text);
    }
    // For a sub-menu item this is reached after its children are read. Their MF_END closed their
    // level, and this one closes ours.
    if (flags & MF_END) return true;
  }
  return depth == 0;  // the top level may end with the data
}

// The item at a position or with a command id (searching sub-menus).
Item* Locate(Menu& menu, UINT position, UINT flags) {
  // A position counts within this menu only. An id is searched depth first through the sub-menus,
  // and the first match wins. The result points into the item vector, so it must not be kept
  // across an append.
  if (flags & MF_BYPOSITION) return position < menu.items.size() ? &menu.items[position] : nullptr;
  for (auto& item : menu.items) {
    if (!(item.flags & MF_POPUP) && item.id == position) return &item;
    if (item.flags & MF_POPUP) {
      if (auto sub = FindMenu(item.sub))
        if (Item* found = Locate(*sub, position, flags)) return found;
    }
  }
  return nullptr;
}

QString MenuText(const std::string& text) {
  // "&File\tCtrl+F": the accelerator text after a tab is shown as it is.
  return FromAnsi(text);
}

// Adds the items to `target` and goes down into sub-menus. Only commands enter `ids`; a QAction
// that isn't found there is no choice. An unknown handle leaves `target` empty.
void Fill(QMenu* target, HMENU handle, HWND owner, std::map<QAction*, UINT_PTR>* ids) {
  auto menu = FindMenu(handle);
  if (!menu) return;
  for (const auto& item : menu->items) {
    if (item.flags & MF_SEPARATOR) {
      target->addSeparator();
      continue;
    }
    if (item.flags & MF_POPUP) {
      QMenu* sub = target->addMenu(MenuText(item.text));
      Fill(sub, item.sub, owner, ids);
      continue;
    }
    QAction* action = target->addAction(MenuText(item.text));
    // Either flag is enough to disable the item.
    action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
    if (item.flags & MF_CHECKED) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    (*ids)[action] = item.id;
  }
}

std::string ItemsJson(HMENU handle) {
  std::string json;
  auto menu = FindMenu(handle);
  if (!menu) return json;
  for (const auto& item : menu->items) {
    if (item.flags & MF_SEPARATOR) continue;
    if (!json.empty()) json += ",";
    if (item.flags & MF_POPUP)
      json += automation::JsonRecord().Text("text", item.text).Json("items", "[" + ItemsJson(item.sub) + "]").Line();
    else
      json += automation::JsonRecord().Number("id", item.id).Text("text", item.text).Line();
  }
  return json;
}

bool HasCommand(HMENU handle, UINT_PTR id) {
  auto menu = FindMenu(handle);
  return menu && Locate(*menu, static_cast<UINT>(id), MF_BYCOMMAND) != nullptr;
}

// The menu's choice under automation: "menu:ID" picks an item of the menu, anything else
// (or nothing left) cancels.
UINT_PTR ScriptedChoice(HMENU handle) {
  auto answer = automation::NextAnswer();
  UINT_PTR chosen = 0;
  // True only when the answer starts with "menu:"; the number is read from offset 5.
  if (answer && answer->rfind("menu:", 0) == 0) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(answer->c_str() + 5, &end, 10);
    // The whole rest must be a number and belong to a command of this menu: "menu:12" can pick 12,
    // while "menu:12x" stops at the x and cancels. Id 0 can't be told from a cancel.
    if (end != nullptr && *end == '\0' && HasCommand(handle, id)) chosen = id;
  }
  automation::JsonRecord record("menu");
  record.Json("items", "[" + ItemsJson(handle) + "]")
      .Text("answer", chosen != 0 ? "menu:" + std::to_string(chosen) : "cancel");
  // Marks a cancel that came from having no scripted answer left, not from the script.
  if (!answer) record.Flag("default", true);
  automation::LogUi(record);
  return chosen;
}

}  // namespace

// Builds the whole bar anew from the current items. Changes made by AppendMenuA, ModifyMenuA and
// the like don't reach an existing bar until SetMenu or DrawMenuBar leads here.
void AttachMenuBar(const WindowPtr& window) {
  if (!window->frame || window->parent != nullptr) return;
  auto* layout = window->frame->layout();
  if (layout == nullptr) return;
  // The old bar goes first, along with its actions and its connection, so no stale command can be
  // sent. The search stops at direct children, leaving menu bars of nested widgets alone.
  if (QMenuBar* old = window->frame->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
  // A handle whose menu was destroyed counts as no menu.
  if (window->menu == nullptr || !FindMenu(window->menu)) {
    layout->setMenuBar(nullptr);
    SetMenuHeight(window, 0);
    return;
  }
  auto* bar = new QMenuBar(window->frame);
  // Shared with the lambda below, which outlives this call and lasts as long as the bar.
  auto ids = std::make_shared<std::map<QAction*, UINT_PTR>>();
  auto menu = FindMenu(window->menu);
  for (const auto& item : menu->items) {
    if (item.flags & MF_POPUP) {
      QMenu* sub = bar->addMenu(MenuText(item.text));
      Fill(sub, item.sub, window->handle, ids.get());
    } else if (!(item.flags & MF_SEPARATOR)) {
      QAction* action = bar->addAction(MenuText(item.text));
      (*ids)[action] = item.id;
    }
  }
  HWND owner = window->handle;
  // Captures the handle rather than `window`, so the connection doesn't keep the window alive.
  QObject::connect(bar, &QMenuBar::triggered, bar, [owner, ids](QAction* action) {
    auto it = ids->find(action);
    // Only the low 16 bits of the id fit in the message: 0x10005 arrives as 5.
    if (it != ids->end()) Post(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(it->second), 0), 0);
  });
  layout->setMenuBar(bar);
  SetMenuHeight(window, bar->sizeHint().height());
}

}  // namespace layer::host::detail

using namespace layer::host::detail;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

// Each call reads the template again and makes a new menu, which the caller can change and destroy
// without touching others.
HMENU LoadMenuA(HINSTANCE, LPCSTR lpMenuName) {
  if (lpMenuName == nullptr) return nullptr;
  auto data = layer::resources::FindData(layer::resources::Name(4u), layer::resources::Name::FromWin(lpMenuName));
  if (data.empty()) return nullptr;
  HMENU menu = NewMenu(false);
  size_t pos = 0;
  if (!ReadLevel(data, &pos, menu, 0)) {
    DestroyMenu(menu);
    return nullptr;
  }
  return menu;
}

BOOL DestroyMenu(HMENU hMenu) {
  std::shared_ptr<Menu> menu;
  {
    auto& menus = TheMenus();
    std::lock_guard guard(menus.lock);
    auto it = menus.all.find(hMenu);
    if (it == menus.all.end()) return FALSE;
    menu = it->second;
    // Removed before its sub-menus are visited, so a menu that contains itself ends the recursion
    // with FALSE. The lock is released first because the nested calls take it again.
    menus.all.erase(it);
  }
  for (const auto& item : menu->items)
    if (item.flags & MF_POPUP) DestroyMenu(item.sub);
  return TRUE;
}

BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  auto menu = FindMenu(hMenu);
  if (!menu) return FALSE;
  Item item;
  // MF_BYPOSITION says how an item is looked up and is no state of the item.
  item.flags = uFlags & ~MF_BYPOSITION;
  if (uFlags & MF_POPUP) {
    // For a sub-menu the id parameter carries its handle, which must already be in the table.
    item.sub = reinterpret_cast<HMENU>(uIDNewItem);
    if (!FindMenu(item.sub)) return FALSE;
  } else {
    item.id = uIDNewItem;
  }
  if (!(uFlags & MF_SEPARATOR) && lpNewItem != nullptr) item.text = lpNewItem;
  menu->items.push_back(std::move(item));
  return TRUE;
}

BOOL ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  auto menu = FindMenu(hMnu);
  if (!menu) return FALSE;
  Item* item = Locate(*menu, uPosition, uFlags);
  if (item == nullptr) return FALSE;
  // Replaces all flags: a check mark or grey state is lost unless it is passed again. A sub-menu
  // that was attached here is not destroyed.
  item->flags = uFlags & ~MF_BYPOSITION;
  if (uFlags & MF_POPUP)
    item->sub = reinterpret_cast<HMENU>(uIDNewItem);
  else
    item->id = uIDNewItem;
  item->text = (uFlags & MF_SEPARATOR) || lpNewItem == nullptr ? "" : lpNewItem;
  return TRUE;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
  auto menu = FindMenu(hMenu);
  if (!menu || nPos < 0 || static_cast<size_t>(nPos) >= menu->items.size()) return nullptr;
  const Item& item = menu->items[static_cast<size_t>(nPos)];
  return (item.flags & MF_POPUP) ? item.sub : nullptr;
}

int GetMenuItemCount(HMENU hMenu) {
  auto menu = FindMenu(hMenu);
  return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
  auto menu = FindMenu(hMenu);
  // A bad position and a sub-menu give the same answer, since neither has a command id.
  if (!menu || nPos < 0 || static_cast<size_t>(nPos) >= menu->items.size()) return 0xFFFFFFFFu;
  const Item& item = menu->items[static_cast<size_t>(nPos)];
  return (item.flags & MF_POPUP) ? 0xFFFFFFFFu : static_cast<UINT>(item.id);
}

int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags) {
  auto menu = FindMenu(hMenu);
  if (!menu) return 0;
  Item* item = Locate(*menu, uIDItem, flags);
  if (item == nullptr) return 0;
  // Without a buffer the result is the full length of the text, so a caller can ask for the size
  // first.
  if (lpString == nullptr || cchMax <= 0) return static_cast<int>(item->text.size());
  return static_cast<int>(layer::CopyTruncated(item->text, lpString, static_cast<size_t>(cchMax)));
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  auto menu = FindMenu(hMenu);
  // `uCheck` carries both the new state and the way to look the item up, for example MF_BYPOSITION
  // | MF_CHECKED.
  Item* item = menu ? Locate(*menu, uIDCheckItem, uCheck) : nullptr;
  if (item == nullptr) return 0xFFFFFFFFu;
  const DWORD was = item->flags & MF_CHECKED;
  item->flags = (item->flags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
  return was;
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  auto menu = FindMenu(hMenu);
  Item* item = menu ? Locate(*menu, uIDEnableItem, uEnable) : nullptr;
  // Differs from 0, which means that the item was enabled before.
  if (item == nullptr) return -1;
  const BOOL was = static_cast<BOOL>(item->flags & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so passing neither enables the item whichever one had
  // disabled it.
  item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  return was;
}

HMENU GetMenu(HWND hWnd) {
  auto window = Find(hWnd);
  return window && window->parent == nullptr ? window->menu : nullptr;
}

BOOL SetMenu(HWND hWnd, HMENU hMenu) {
  auto window = Find(hWnd);
  if (!window || window->parent != nullptr) return FALSE;
  // The previous menu is only detached; its handle stays valid and the caller still has to destroy
  // it.
  window->menu = hMenu;
  AttachMenuBar(window);
  return TRUE;
}

BOOL DrawMenuBar(HWND hWnd) {
  auto window = Find(hWnd);
  if (!window) return FALSE;
  AttachMenuBar(window);
  return TRUE;
}

namespace layer::host::detail {
namespace {
// A count rather than a flag, because a message handled while one pop-up is open may open another.
std::atomic<int> gPopupMenus{0};
}
bool PopupMenuOpen() { return gPopupMenus.load() > 0; }
}  // namespace layer::host::detail

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
  if (!FindMenu(hMenu) || !Find(hWnd)) return FALSE;
  UINT_PTR chosen = 0;
  ++gPopupMenus;
  if (layer::host::Automated()) {
    chosen = ScriptedChoice(hMenu);
  } else {
    App();
    QMenu popup;
    std::map<QAction*, UINT_PTR> ids;
    Fill(&popup, hMenu, hWnd, &ids);
    // The owner's posted messages and timers go on while the menu is open, as on Windows.
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [] { PumpPending(); });
    pump.start(10);
    // Blocks until the menu closes. Dismissing it returns null, which is not in `ids`, so `chosen`
    // stays 0.
    QAction* action = popup.exec(QPoint(x, y));
    if (auto it = ids.find(action); it != ids.end()) chosen = it->second;
  }
  --gPopupMenus;
  // The id is the return value here and no message is posted; 0 means that nothing was chosen.
  if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen != 0 && !(uFlags & TPM_NONOTIFY))
    PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  return TRUE;
}
