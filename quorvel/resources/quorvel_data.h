/*
 * Declares non-owning views of the icon, cursor and sound bytes, and the function that registers
 * them together with the menu and dialogs. The bytes must outlive every use of the spans, and
 * registration has to precede resource lookup.
 */
#pragma once
// The bytes of the resource files (images/, sounds/), compiled in by the build.

#include <cstdint>
#include <span>

extern const std::span<const std::uint8_t> kQuorvelIcon;
extern const std::span<const std::uint8_t> kFeedCursor;
extern const std::span<const std::uint8_t> kPunishCursor;

extern const std::span<const std::uint8_t> kBeginWave;
extern const std::span<const std::uint8_t> kBirthWave;
extern const std::span<const std::uint8_t> kDeathWave;
extern const std::span<const std::uint8_t> kOldWave;
extern const std::span<const std::uint8_t> kExtinctWave;
extern const std::span<const std::uint8_t> kFoodWave;
extern const std::span<const std::uint8_t> kPunishWave;
extern const std::span<const std::uint8_t> kSlurpWave;

void RegisterQuorvelResources();
