/*
 * Keeps the process-wide table of window classes, one entry per lower-case name, behind a single
 * lock. The first use of any function here builds the table with its two built-in classes; after
 * that RegisterClassA and AddSystemClass add entries and UnregisterClassA removes them. A class
 * does not change once stored, and FindClass hands it out as a shared pointer, so whoever holds
 * one keeps a valid class even after its name is removed or replaced.
 */
#include "host/classes.h"

#include <map>
#include <mutex>

#include "host/controls.h"
#include "layer/paths.h"
#include "layer/resources.h"
#include "win/system.h"

namespace layer::host::detail {
namespace {

struct Registry {
  std::mutex lock;
  std::map<std::string, std::shared_ptr<const WindowClass>> classes;  // by lower-case name
  // Counts up by one per successful RegisterClassA; a refused registration uses no number.
  ATOM nextAtom = 0xC000;
};

// The registry is never deleted, so lookups still work while static objects are being destroyed.
// It is filled inside the static's initializer, which lets one thread in and makes others wait, so
// no lock is taken here.
Registry& Classes() {
  static auto* registry = [] {
    auto* r = new Registry;
    WindowClass edit;
    edit.name = "EDIT";
    edit.proc = ControlProc;
    edit.control = MakeEdit;
    edit.cursor = LoadCursorA(nullptr, IDC_IBEAM);
    r->classes["edit"] = std::make_shared<const WindowClass>(std::move(edit));
    WindowClass dialog;  // the hidden owner of the default configuration dialog
    dialog.name = "#32770";
    dialog.proc = DefWindowProcA;
    r->classes["#32770"] = std::make_shared<const WindowClass>(std::move(dialog));
    return r;
  }();
  return *registry;
}

}  // namespace

std::shared_ptr<const WindowClass> FindClass(std::string_view name) {
  auto& registry = Classes();
  std::lock_guard guard(registry.lock);
  auto it = registry.classes.find(LowerAscii(name));
  return it == registry.classes.end() ? nullptr : it->second;
}

void AddSystemClass(WindowClass cls) {
  auto& registry = Classes();
  std::lock_guard guard(registry.lock);
  // The key must be computed before cls is moved from on the next line.
  const std::string key = LowerAscii(cls.name);
  registry.classes[key] = std::make_shared<const WindowClass>(std::move(cls));
}

}  // namespace layer::host::detail

using namespace layer::host::detail;

ATOM RegisterClassA(const WNDCLASSA* lpWndClass) {
  // A class named by number is refused because the table knows classes by text alone.
  if (lpWndClass == nullptr || lpWndClass->lpszClassName == nullptr || lpWndClass->lpfnWndProc == nullptr ||
      IS_INTRESOURCE(lpWndClass->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WindowClass cls;
  cls.name = lpWndClass->lpszClassName;
  cls.style = lpWndClass->style;
  cls.proc = lpWndClass->lpfnWndProc;
  // Negative extra sizes count as zero.
  cls.classExtra = std::max(0, lpWndClass->cbClsExtra);
  cls.windowExtra = std::max(0, lpWndClass->cbWndExtra);
  cls.instance = lpWndClass->hInstance;
  cls.icon = lpWndClass->hIcon;
  cls.cursor = lpWndClass->hCursor;
  cls.background = lpWndClass->hbrBackground;
  if (lpWndClass->lpszMenuName != nullptr) {
    // A numbered menu such as 101 is stored as "#101", which keeps the whole name in one string
    // field.
    cls.menuName = IS_INTRESOURCE(lpWndClass->lpszMenuName)
                       ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(lpWndClass->lpszMenuName))
                       : std::string(lpWndClass->lpszMenuName);
  }
  auto& registry = Classes();
  std::lock_guard guard(registry.lock);
  const std::string key = layer::LowerAscii(cls.name);
  // The check and the insertion happen under one hold of the lock, so two threads cannot both
  // register a name. Case does not matter: "Edit" becomes "edit" and collides with the built-in
  // class.
  if (registry.classes.count(key) != 0) {
    SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
    return 0;
  }
  registry.classes[key] = std::make_shared<const WindowClass>(std::move(cls));
  return registry.nextAtom++;
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE) {
  if (lpClassName == nullptr || IS_INTRESOURCE(lpClassName)) return FALSE;
  auto& registry = Classes();
  std::lock_guard guard(registry.lock);
  return registry.classes.erase(layer::LowerAscii(lpClassName)) > 0 ? TRUE : FALSE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR lpClassName, LPWNDCLASSA lpWndClass) {
  if (lpClassName == nullptr || lpWndClass == nullptr || IS_INTRESOURCE(lpClassName)) return FALSE;
  auto cls = FindClass(lpClassName);
  if (!cls) return FALSE;
  *lpWndClass = WNDCLASSA{cls->style, cls->proc,   cls->classExtra, cls->windowExtra, cls->instance,
                          cls->icon,  cls->cursor, cls->background, nullptr,          lpClassName};
  return TRUE;
}
