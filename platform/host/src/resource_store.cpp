// The programs' registered resources: one store, kept in memory, that the Windows calls of
// either build read (resources.cpp here; platform/win32 on Windows).

#include "resource_store.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "layer/resources.h"

namespace layer::resources {
namespace {

struct Store {
  std::mutex lock;
  std::map<UINT, std::string> strings;
  // Stable addresses: handles and locked pointers point into these.
  std::vector<std::unique_ptr<Entry>> entries;
};

Store& TheStore() {
  static auto* store = new Store;
  return *store;
}

const Name kMenuType(4u);
const Name kIconType(3u);
const Name kCursorType(1u);

Entry* FindEntry(Store& store, const Name& type, const Name& name) {
  for (auto& entry : store.entries)
    if (entry->type == type && entry->name == name) return entry.get();
  return nullptr;
}

void Put(const Name& type, const Name& name, std::span<const std::uint8_t> data) {
  auto& store = TheStore();
  std::lock_guard guard(store.lock);
  if (Entry* existing = FindEntry(store, type, name)) {
    // Handles to the old bytes stay valid: the new bytes get an entry of their own in front.
    existing->name = Name(0xFFFFFFFFu);
  }
  store.entries.push_back(std::make_unique<Entry>(Entry{type, name, {data.begin(), data.end()}}));
}

}  // namespace

Name::Name(const char* text) {
  if (text == nullptr) return;
  if (text[0] == '#') {
    number_ = static_cast<unsigned>(std::strtoul(text + 1, nullptr, 10));
    return;
  }
  text_ = text;
  for (char& c : text_)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (text_.empty()) text_ = " ";  // an empty text still names something other than a number
}

bool Name::operator==(const Name& other) const { return number_ == other.number_ && text_ == other.text_; }

Name Name::FromWin(LPCSTR name) {
  if ((reinterpret_cast<ULONG_PTR>(name) >> 16) == 0)
    return Name(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
  return Name(name);
}

void RegisterString(UINT id, std::string_view text) {
  auto& store = TheStore();
  std::lock_guard guard(store.lock);
  store.strings[id] = std::string(text);
}

void RegisterMenu(Name name, std::span<const MenuItemTemplate> items) {
  // Kept as flags, id and zero-terminated text per item, read back by LoadMenuA.
  std::vector<std::uint8_t> bytes;
  for (const auto& item : items) {
    const UINT fields[2] = {item.flags, item.id};
    const auto* raw = reinterpret_cast<const std::uint8_t*>(fields);
    bytes.insert(bytes.end(), raw, raw + sizeof fields);
    const char* text = item.text != nullptr ? item.text : "";
    bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
  }
  Put(kMenuType, name, bytes);
}

void RegisterIcon(Name name, std::span<const std::uint8_t> data) { Put(kIconType, name, data); }

void RegisterCursor(Name name, std::span<const std::uint8_t> data, int hotX, int hotY) {
  // The hot spot travels in front of the file bytes.
  std::vector<std::uint8_t> bytes(8);
  const std::int32_t hot[2] = {hotX, hotY};
  std::memcpy(bytes.data(), hot, sizeof hot);
  bytes.insert(bytes.end(), data.begin(), data.end());
  Put(kCursorType, name, bytes);
}

void RegisterData(Name type, Name name, std::span<const std::uint8_t> data) { Put(type, name, data); }

std::span<const std::uint8_t> FindData(const Name& type, const Name& name) {
  auto& store = TheStore();
  std::lock_guard guard(store.lock);
  Entry* entry = FindEntry(store, type, name);
  if (entry == nullptr) return {};
  return entry->data;
}

bool FindString(UINT id, std::string* text) {
  auto& store = TheStore();
  std::lock_guard guard(store.lock);
  auto it = store.strings.find(id);
  if (it == store.strings.end()) return false;
  if (text != nullptr) *text = it->second;
  return true;
}

void ClearForTesting() {
  auto& store = TheStore();
  std::lock_guard guard(store.lock);
  store.strings.clear();
  // Entries stay allocated (handles may still point at them) but can no longer be found.
  for (auto& entry : store.entries) entry->name = Name(0xFFFFFFFFu);
}

const void* FindEntryHandle(const Name& type, const Name& name) {
  auto& store = TheStore();
  std::lock_guard guard(store.lock);
  return FindEntry(store, type, name);
}

std::optional<std::span<const std::uint8_t>> EntryData(const void* handle) {
  auto& store = TheStore();
  std::lock_guard guard(store.lock);
  for (auto& entry : store.entries)
    if (entry.get() == handle) return std::span<const std::uint8_t>(entry->data);
  return std::nullopt;
}

}  // namespace layer::resources
