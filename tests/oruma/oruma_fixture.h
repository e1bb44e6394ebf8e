#pragma once
// A fresh root and a fresh saver state for each test: the module table cleared (and filled by
// the modules at each load, as in the program), a palette engine on no DC, the generator
// seeded, the block settings cleared.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modules/modules.h"
#include "runtime/module_table.h"
#include "runtime/palette_engine.h"
#include "runtime/settings_file.h"
#include "runtime/settings_store.h"
#include "runtime/sound_link.h"
#include "test_root.h"
#include "win/crt.h"
#include "win/registry.h"

class OrumaTest : public FreshRoot {
 public:
  void SetUp() override {
    FreshRoot::SetUp();
    ClearModuleTable();
    SetModuleRegistration(RegisterModules);  // as the program's start does
    std::memset(ModuleActive, 0, sizeof ModuleActive);
    SoundBlock = nullptr;
    for (int offset = 0; offset + 4 <= SoundBlockSize; offset += 2) Set(SettingsBlock(), BlockInt{offset}, 0);
    Priority = 0x40;
    ClearFirst = 1;
    ShowInfo = 1;
    ShowName = 0;
    AutoRun = 0;
    Configuring = 0;
    PeakVolume = 1e-11f;
    PeakBand = 1e-11f;
    crt::srand(1);
    TicksSinceChange = 0;
    Palette = CreatePaletteAnimator(nullptr);
  }
  void TearDown() override {
    DestroyPaletteAnimator(Palette);
    Palette = nullptr;
    FreshRoot::TearDown();
  }

  // The bytes of a value, or empty when it is missing.
  static std::vector<unsigned char> Value(const std::string& path, const char* name, DWORD* type = nullptr) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    DWORD size = 0;
    std::vector<unsigned char> data;
    // The first query passes no buffer and only learns the size; the second fills the vector.
    if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS) {
      data.resize(size);
      RegQueryValueExA(key, name, nullptr, type, data.data(), &size);
    }
    RegCloseKey(key);
    return data;
  }
  // A little-endian number of 2 or 4 bytes; -999999 when missing.
  static long Number(const std::string& path, const char* name, std::size_t* width = nullptr) {
    const auto data = Value(path, name);
    if (width != nullptr) *width = data.size();
    if (data.empty()) return -999999;
    // The cast to 16 bits keeps the sign: ff,ff reads as -1, not 65535.
    if (data.size() == 2) return static_cast<std::int16_t>(data[0] | (data[1] << 8));
    // The top byte is shifted as unsigned because a byte of 0x80 or more would overflow a signed
    // int.
    return static_cast<std::int32_t>(data[0] | (data[1] << 8) | (data[2] << 16) |
                                     (static_cast<unsigned>(data[3]) << 24));
  }
  // Stores the low bytes of v first; bytes may be at most 4. A failed ASSERT returns only from
  // this helper, and the calling test goes on.
  static void WriteNumberAt(const std::string& path, const char* name, int bytes, std::int32_t v) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const auto u = static_cast<std::uint32_t>(v);
    const BYTE data[4] = {static_cast<BYTE>(u), static_cast<BYTE>(u >> 8), static_cast<BYTE>(u >> 16),
                          static_cast<BYTE>(u >> 24)};
    RegSetValueExA(key, name, 0, REG_BINARY, data, static_cast<DWORD>(bytes));
    RegCloseKey(key);
  }
  static bool KeyExists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
  static std::string SetPath(const std::string& set) { return "Control Panel\\Screen Saver.Oruma\\Saved\\" + set; }
  static std::string ModulePath(const std::string& set, const std::string& module) {
    return SetPath(set) + "\\Modules\\" + module;
  }
  static std::string PalettePath(const std::string& set) { return SetPath(set) + "\\Palette"; }
  // The defaults table applied, as LoadModules starts.
  static void ApplyDefaults();
};

// A settings file made record by record: the magic, then key path, value name, type and data,
// each with its length.
class SettingsFileWriter {
 public:
  void Dword(const std::string& key, const std::string& name, std::uint32_t value) {
    Text(key);
    Text(name);
    U32(REG_BINARY);
    U32(4);
    U32(value);
  }
  void Save(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::uint32_t magic = SettingsFileMagic;
    out.write(reinterpret_cast<const char*>(&magic), 4);
    out << body_;
  }

 private:
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) body_.push_back(static_cast<char>(v >> (8 * i)));
  }
  void Text(const std::string& text) {
    U32(static_cast<std::uint32_t>(text.size() + 1));
    body_ += text + '\0';
  }
  std::string body_;
};
