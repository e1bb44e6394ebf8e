#pragma once
// The 64-bit FNV-1a hash of bytes, for tests that compare a run or a picture with another run
// or with a hash they keep.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace support {

class Fnv1a {
 public:
  void Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) AddByte(bytes[i]);
  }
  template <typename T>
  requires std::is_trivially_copyable_v<T>
  void Add(const T& value) { Add(&value, sizeof value); }
  void AddByte(std::uint8_t byte) {
    value_ ^= byte;
    value_ *= 0x100000001b3ull;
  }
  std::uint64_t Value() const { return value_; }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ull;
};

}  // namespace support
