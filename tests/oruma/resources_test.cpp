// Oruma's registered resources: the description the Display control panel lists, and every
// icon its windows name (the saver window class and the setup wizard: 100; the configuration
// sheet: 102; its pages: 103 to 107).

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "layer/resources.h"
#include "resources/resources.h"
#include "win/system.h"
#include "win/user.h"

namespace {

class OrumaResources : public ::testing::Test {
 protected:
  void SetUp() override { RegisterOrumaResources(); }
  void TearDown() override { layer::resources::ClearForTesting(); }
  HINSTANCE instance = GetModuleHandleA(nullptr);
};

TEST_F(OrumaResources, StringOneIsTheSaversDescription) {
  char text[64] = {};
  EXPECT_EQ(LoadStringA(instance, 1, text, sizeof text), 13);
  EXPECT_STREQ(text, "Kelv Orumatic");
}

TEST_F(OrumaResources, EveryIconTheWindowsNameLoadsAndEachIsItsOwn) {
  std::set<HICON> seen;
  constexpr WORD Ids[] = {100, 102, 103, 104, 105, 106, 107};
  for (WORD id : Ids) {
    const HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(id));
    ASSERT_NE(icon, nullptr) << "icon " << id;
    EXPECT_TRUE(seen.insert(icon).second) << "icon " << id;
  }
  EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCEA(101)), nullptr);
}

}  // namespace
