/*
 * Opens registry keys and stores whole numbers in them as raw bytes, lowest byte first. The two
 * opening methods leave the handle in key_, while the number functions take a key that is already
 * open and mirror each other's byte order.
 */
#include "runtime/registry_values.h"

bool RegKey::Open(HKEY root, const char* path, REGSAM access) {
  return RegOpenKeyExA(root, path, 0, access, &key_) == ERROR_SUCCESS;
}

bool RegKey::Create(HKEY root, const char* path, REGSAM access) {
  return RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key_, nullptr) ==
         ERROR_SUCCESS;
}

bool ReadNumber(HKEY key, const char* name, int bytes, std::int32_t& out) {
  BYTE data[4] = {};
  DWORD size = static_cast<DWORD>(bytes);
  // A value of another length counts as a failure and leaves out unchanged.
  if (RegQueryValueExA(key, name, nullptr, nullptr, data, &size) != ERROR_SUCCESS || size != static_cast<DWORD>(bytes))
    return false;
  if (bytes == 2) {
    // Two bytes are sign-extended: FE FF reads as -2.
    out = static_cast<std::int16_t>(data[0] | (data[1] << 8));
  } else {
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
                                    (static_cast<std::uint32_t>(data[2]) << 16) |
                                    (static_cast<std::uint32_t>(data[3]) << 24));
  }
  return true;
}

void WriteNumber(HKEY key, const char* name, int bytes, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  const BYTE data[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                        static_cast<BYTE>(v >> 24)};
  // With two bytes the upper half is dropped, so 70000 is stored as 4464.
  RegSetValueExA(key, name, 0, REG_BINARY, data, static_cast<DWORD>(bytes));
}
