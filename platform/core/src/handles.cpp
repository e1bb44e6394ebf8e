#include "layer/handles.h"

#include <mutex>
#include <unordered_map>

#include "layer/threads.h"

namespace layer {
namespace {

// Handles are small multiples of 4 starting well above zero, never reused within a process,
// so a stale handle cannot reach a newer object.
struct Table {
  std::mutex mutex;
  std::unordered_map<ULONG_PTR, std::shared_ptr<KernelObject>> objects;
  ULONG_PTR next = 0x1000;
};

Table& TheTable() {
  static Table table;
  return table;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  SafePoint();
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  const ULONG_PTR value = table.next;
  table.next += 4;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> FindHandle(HANDLE handle) {
  SafePoint();
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(reinterpret_cast<ULONG_PTR>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

bool CloseKernelHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> object;
  {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it == table.objects.end()) return false;
    object = std::move(it->second);
    table.objects.erase(it);
  }
  return object->Close();
}

}  // namespace layer
