#pragma once
// The bytes of the icon files (icons/, made by make_icons.py), compiled in by the build.

#include <cstdint>
#include <span>

extern const std::span<const std::uint8_t> kSaverIcon;
extern const std::span<const std::uint8_t> kSheetIcon;
extern const std::span<const std::uint8_t> kModulesIcon;
extern const std::span<const std::uint8_t> kPaletteIcon;
extern const std::span<const std::uint8_t> kMainIcon;
extern const std::span<const std::uint8_t> kDisplayIcon;
extern const std::span<const std::uint8_t> kSoundIcon;
