#pragma once
// Kernel handles: files, searches, processes, threads and mappings share one table, so that
// CloseHandle closes any of them and a stale or foreign handle is refused, never dereferenced.

#include <memory>

#include "win/types.h"

namespace layer {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // Called by CloseHandle; false makes CloseHandle fail (for example a file whose final
  // rename failed). The object is released either way.
  virtual bool Close() { return true; }
};

// An object WaitForSingleObject accepts: threads and processes.
class WaitableObject : public KernelObject {
 public:
  // Waits up to `ms` (INFINITE: no limit) for the object to be signalled; true when it is.
  virtual bool Wait(DWORD ms) = 0;
};

HANDLE AddHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle if it is of type T, else null.
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);
template <typename T>
std::shared_ptr<T> FindHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(FindHandle(handle));
}
// Removes the handle and closes its object; false for an unknown handle.
bool CloseKernelHandle(HANDLE handle);

}  // namespace layer
