#pragma once
// The resource store's entries by handle, for the Windows calls that find resources
// (FindResourceA, LoadResource, LockResource, SizeofResource) in either build.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "layer/resources.h"

namespace layer::resources {

struct Entry {
  Name type;
  Name name;
  std::vector<std::uint8_t> data;
};

// The entry's address, which stays valid for the process's life; null when none is stored.
const void* FindEntryHandle(const Name& type, const Name& name);
// The bytes of the entry at that address; nullopt for any other address.
std::optional<std::span<const std::uint8_t>> EntryData(const void* handle);

}  // namespace layer::resources
