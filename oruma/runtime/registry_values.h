#pragma once
// Small helpers for the store: open keys that close themselves, and numeric values of exactly
// 2 or 4 bytes written as little-endian REG_BINARY.

#include <cstdint>

#include "win/registry.h"

class RegKey {
 public:
  RegKey() = default;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  // Opens an existing key.
  bool Open(HKEY root, const char* path, REGSAM access);
  // Opens the key, making it and its parents when missing.
  bool Create(HKEY root, const char* path, REGSAM access);
  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  HKEY key_ = nullptr;
};

// Reads a value of exactly `bytes` (2 or 4) bytes as a little-endian signed integer into
// `out`; false leaves `out` alone (missing, or stored with another width).
bool ReadNumber(HKEY key, const char* name, int bytes, std::int32_t& out);
// Writes `value` as `bytes` little-endian bytes with type REG_BINARY.
void WriteNumber(HKEY key, const char* name, int bytes, std::int32_t value);
