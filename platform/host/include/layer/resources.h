#pragma once
// The programs' resources: strings, menus, icons, cursors and raw data (WAVE sounds), kept as
// data in each program's resources/ folder and compiled into it. A program registers its table
// once at start (before creating windows); the Windows calls then find them by number or name.
//
//   void RegisterResources() {
//     using namespace layer::resources;
//     RegisterString(1, "Quorvel 3");
//     RegisterIcon(100, kIconData);
//     RegisterCursor(112, kPunishCursor);
//     RegisterMenu(126, kPopupMenu);
//     RegisterData("WAVE", "begin", kBeginWave);
//   }

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "win/types.h"

namespace layer::resources {

// A resource name or type: a number, or a text compared without regard to case.
class Name {
 public:
  Name(unsigned number) : number_(number) {}                        // NOLINT: numbers name resources as in the programs
  Name(const char* text);                                           // NOLINT: "#12" names the number 12
  Name(std::string_view text) : Name(std::string(text).c_str()) {}  // NOLINT
  bool IsNumber() const { return text_.empty(); }
  unsigned Number() const { return number_; }
  const std::string& Text() const { return text_; }
  bool operator==(const Name& other) const;
  // For lookups of a Windows LPCSTR that may be MAKEINTRESOURCE.
  static Name FromWin(LPCSTR name);

 private:
  unsigned number_ = 0;
  std::string text_;  // upper-cased
};

// One menu item of a template, in the order of the Windows menu template: MF_POPUP opens a
// sub-menu whose items follow; MF_END marks the last item of its level.
struct MenuItemTemplate {
  UINT flags;  // MF_POPUP, MF_END, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
  UINT id;     // command id; 0 for pop-ups and separators
  const char* text;
};

void RegisterString(UINT id, std::string_view text);
void RegisterMenu(Name name, std::span<const MenuItemTemplate> items);
// Icons and cursors: the bytes of an .ico, .cur or .png file. A cursor's hot spot comes from a
// .cur file, else it is (hotX, hotY).
void RegisterIcon(Name name, std::span<const std::uint8_t> data);
void RegisterCursor(Name name, std::span<const std::uint8_t> data, int hotX = 0, int hotY = 0);
// Raw data of any type ("WAVE", RT_RCDATA's number 10, ...).
void RegisterData(Name type, Name name, std::span<const std::uint8_t> data);

// Lookups for the layer's other libraries (dialog templates live in platform/ui).
std::span<const std::uint8_t> FindData(const Name& type, const Name& name);
bool FindString(UINT id, std::string* text);

// For tests: forget every registered resource.
void ClearForTesting();

}  // namespace layer::resources
