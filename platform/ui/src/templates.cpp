// The registry of dialog templates.

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "layer/dialog_templates.h"

namespace layer::resources {
namespace {

// The dialog is shared and const, so a reader can keep using it without the lock after the entry
// is pointed at a newer one.
struct Entry {
  Name name;
  std::shared_ptr<const StoredDialog> dialog;
};

// The lock guards the entries, which hold at most one entry per name because registering a known
// name replaces its dialog.
struct Registry {
  std::mutex lock;
  std::vector<Entry> entries;
};

Registry& Dialogs() {
  // Created on the first call and never deleted, so it can be used from static initializers and
  // during exit, whatever the order.
  static auto* registry = new Registry;
  return *registry;
}

// Ids that no code addresses (IDC_STATIC, 0) may repeat; every other id names one control.
std::string CheckIds(const std::string& name, const std::vector<StoredItem>& items) {
  std::set<int> seen;
  for (const auto& item : items) {
    // Only the low 16 bits count, so -1 and 0xFFFF both become 65535 and are skipped as
    // IDC_STATIC.
    const int id = item.id & 0xFFFF;
    if (id == 0xFFFF || id == 0) continue;
    if (!seen.insert(id).second)
      return "dialog template " + name + " names control id " + std::to_string(id) + " twice";
  }
  return {};
}

}  // namespace

std::string DialogName(const Name& name) { return name.IsNumber() ? std::to_string(name.Number()) : name.Text(); }

bool RegisterDialog(Name name, const DialogTemplate& dialog) {
  auto stored = std::make_shared<StoredDialog>();
  stored->style = dialog.style;
  stored->exStyle = dialog.exStyle;
  stored->x = dialog.x;
  stored->y = dialog.y;
  stored->cx = dialog.cx;
  stored->cy = dialog.cy;
  stored->caption = dialog.caption != nullptr ? dialog.caption : "";
  stored->fontName = dialog.fontName != nullptr ? dialog.fontName : "";
  stored->pointSize = dialog.pointSize;
  for (const auto& item : dialog.items) {
    stored->items.push_back(StoredItem{item.className != nullptr ? item.className : "", item.style, item.exStyle,
                                       item.x, item.y, item.cx, item.cy, item.id,
                                       item.text != nullptr ? item.text : ""});
  }
  // A repeated id does not stop the registration: the template is stored with its error text, and
  // only the result turns false. The name is read here, before it is moved into a new entry.
  stored->error = CheckIds(DialogName(name), stored->items);
  if (!stored->error.empty()) std::fprintf(stderr, "savers: %s\n", stored->error.c_str());
  const bool ok = stored->error.empty();
  auto& registry = Dialogs();
  std::lock_guard guard(registry.lock);
  for (auto& entry : registry.entries) {
    if (entry.name == name) {
      entry.dialog = std::move(stored);
      return ok;
    }
  }
  registry.entries.push_back(Entry{std::move(name), std::move(stored)});
  return ok;
}

// Returns null for an unregistered name.
std::shared_ptr<const StoredDialog> FindDialog(const Name& name) {
  auto& registry = Dialogs();
  std::lock_guard guard(registry.lock);
  for (const auto& entry : registry.entries)
    if (entry.name == name) return entry.dialog;
  return nullptr;
}

}  // namespace layer::resources
