#pragma once
// A value shared between the render and palette threads without a lock: every read and write
// is a relaxed atomic access, so a reader sees either the old or the new value, never a torn
// one, and there is no data race.

#include <atomic>

template <class T>
class Shared {
 public:
  Shared() = default;
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  operator T() const { return value_.load(std::memory_order_relaxed); }
  Shared& operator=(T v) {
    value_.store(v, std::memory_order_relaxed);
    return *this;
  }
  Shared& operator+=(T v) {
    value_.store(static_cast<T>(value_.load(std::memory_order_relaxed) + v), std::memory_order_relaxed);
    return *this;
  }

 private:
  std::atomic<T> value_{};
};
