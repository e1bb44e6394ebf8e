#pragma once
// A whole key tree read in one pass: for tools that copy a tree out (export, a recursive
// query), where asking for every item by index would cost a call and a copy per item.

#include <span>
#include <string_view>

#include "win/types.h"

namespace layer {

struct RegistryValueView {
  std::string_view name;  // empty for the default value
  DWORD type = 0;
  std::span<const BYTE> data;
};

// Receives the keys and values of a walk; the views are valid during the call only. It must
// not call the registry: the walk holds it. Returning false ends the walk.
class RegistryTreeVisitor {
 public:
  virtual ~RegistryTreeVisitor() = default;
  // A key, before its values and subkeys. `path` is its path below the walk's top, names
  // joined with backslashes; empty for the top itself.
  virtual bool OnKey(std::string_view path) = 0;
  virtual bool OnValue(const RegistryValueView& value) = 0;
};

// Walks the key `subKey` of `key` (`key` itself for null or empty) and everything below it,
// depth first, in the registry's enumeration order (subkeys by name without regard to case,
// values in creation order), all from one state of the registry. The same errors as
// RegOpenKeyExA; ERROR_SUCCESS also when the visitor ended the walk, which knows why.
LONG WalkRegistryTree(HKEY key, LPCSTR subKey, RegistryTreeVisitor& visitor);

}  // namespace layer
