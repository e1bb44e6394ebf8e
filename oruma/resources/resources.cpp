#include "resources/resources.h"

#include "layer/resources.h"
#include "resources/oruma_icons.h"
#include "resources/templates.h"

namespace {

// The saver's description, as the Display control panel lists it.
constexpr UINT DescriptionString = 1;

struct IconEntry {
  unsigned id;
  const std::span<const std::uint8_t>& data;
};

// The saver window class's and the setup wizard's icon (100), the configuration sheet's (102)
// and its pages' (103 the module pages, then palette, main settings, display and sound).
// clang-format off
const IconEntry Icons[] = {
    {100, kSaverIcon},   {102, kSheetIcon}, {103, kModulesIcon}, {104, kPaletteIcon},
    {105, kMainIcon},    {106, kDisplayIcon}, {107, kSoundIcon},
};
// clang-format on

}  // namespace

void RegisterOrumaResources() {
  layer::resources::RegisterString(DescriptionString, "Kelv Orumatic");
  for (const IconEntry& icon : Icons) layer::resources::RegisterIcon(icon.id, icon.data);
  oruma_templates::RegisterFixedPages();
  oruma_templates::RegisterModulePages();
}
