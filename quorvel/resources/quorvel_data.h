#pragma once
// The bytes of the resource files (images/, sounds/), compiled in by the build.

#include <cstdint>
#include <span>

extern const std::span<const std::uint8_t> kQuorvelIcon;
extern const std::span<const std::uint8_t> kFeedCursor;
extern const std::span<const std::uint8_t> kPunishCursor;

struct QuorvelSound {
  const char* name;
  std::span<const std::uint8_t> data;
};
extern const QuorvelSound kQuorvelSounds[8];

void RegisterQuorvelResources();
