#pragma once
// Polling for what another process or thread does: a file appears, a window is shown, a flag
// in shared memory is set.

#include <chrono>
#include <functional>
#include <thread>

namespace support {

// Checks `done` every few milliseconds until it holds or `ms` have passed; true when it holds.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

}  // namespace support
