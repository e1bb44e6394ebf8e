// Importing settings files into a saved set.

#include "settings_file.h"

#include <fstream>

#include "oruma_fixture.h"

namespace {

class SettingsFileTest : public OrumaTest {
 protected:
  // A file of the magic and the given records.
  struct Record {
    std::string keyPath, name;
    std::uint32_t type;
    std::string data;
  };
  static void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  }
  static std::string Encode(const Record& r) {
    std::string out;
    PutU32(out, static_cast<std::uint32_t>(r.keyPath.size() + 1));
    out += r.keyPath + '\0';
    PutU32(out, static_cast<std::uint32_t>(r.name.size() + 1));
    out += r.name + '\0';
    PutU32(out, r.type);
    PutU32(out, static_cast<std::uint32_t>(r.data.size()));
    out += r.data;
    return out;
  }
  static std::string Le(std::uint32_t v, int bytes = 4) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
  }
  std::string Write(const std::string& name, const std::string& body, bool magic = true) {
    const std::string path = (dir() / name).string();
    std::ofstream out(path, std::ios::binary);
    if (magic) out << Le(SettingsFileMagic);
    out << body;
    return path;
  }
};

TEST_F(SettingsFileTest, RecordsLandInTheSetWithTheirTypesAndBytes) {
  const std::string body = Encode({"", "Priority", REG_BINARY, Le(0x20)}) +
                           Encode({"Modules\\Bezier", "Control3", REG_BINARY, Le(77)}) +
                           Encode({"Palette", "Seconds", REG_BINARY, Le(9, 2)});
  // The record of the example: 30 bytes.
  EXPECT_EQ(Encode({"", "Priority", REG_BINARY, Le(0x20)}).size(), 30u);
  ASSERT_TRUE(ImportSettingsFile("Blue Sky", Write("Blue Sky.ORU", body).c_str()));
  EXPECT_EQ(Number(SetPath("Blue Sky"), "Priority"), 0x20);
  EXPECT_EQ(Number(ModulePath("Blue Sky", "Bezier"), "Control3"), 77);
  std::size_t width;
  EXPECT_EQ(Number(PalettePath("Blue Sky"), "Seconds", &width), 9);
  EXPECT_EQ(width, 2u);
  ApplyDefaults();
  EXPECT_TRUE(LoadSavedSet("Blue Sky"));
  EXPECT_EQ(ModuleActive[ModuleBezier], 1);
  EXPECT_EQ(Palette->seconds, 9);
}

TEST_F(SettingsFileTest, EdgeFiles) {
  const std::string good = Encode({"", "ShowName", REG_BINARY, Le(1)});
  const struct {
    const char* what;
    std::string body;
    bool magic;
    int result;
    bool applied;
  } cases[] = {
      {"only the magic", "", true, 1, false},
      {"wrong magic", good, false, 0, false},
      {"last record cut short", good + Encode({"", "ShowInfo", REG_BINARY, Le(1)}).substr(0, 20), true, 1, true},
      {"key path over its limit", good + Encode({std::string(300, 'k'), "X", REG_BINARY, Le(1)}), true, 0, true},
      {"value name over its limit", good + Encode({"", std::string(200, 'n'), REG_BINARY, Le(1)}), true, 0, true},
      {"data over its limit", good + Encode({"", "X", REG_BINARY, std::string(129, 'd')}), true, 0, true},
      {"key path leaving the set", Encode({"\\..\\Other", "X", REG_BINARY, Le(1)}) + good, true, 0, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string set = "Case " + std::to_string(n++);
    std::string file = c.magic ? Write(set + ".ORU", c.body) : Write(set + ".ORU", "BAD!" + c.body, false);
    EXPECT_EQ(ImportSettingsFile(set.c_str(), file.c_str()), c.result) << c.what;
    EXPECT_EQ(Number(SetPath(set), "ShowName") == 1, c.applied) << c.what;
  }
  EXPECT_EQ(ImportSettingsFile("Missing", (dir() / "nothing.ORU").c_str()), 0);
  EXPECT_FALSE(KeyExists(SetPath("Missing")));
  EXPECT_FALSE(KeyExists("Control Panel\\Screen Saver.Oruma\\Saved\\Other"));
}

}  // namespace
