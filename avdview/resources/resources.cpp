/*
 * Registers the menu and the icon under the numbers by which the window class asks for them, so it
 * has to run before that class is set up.
 */
#include "layer/resources.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "resource.h"
#include "win/user.h"

// The icon's bytes (resources/avdview.png), compiled in by the build.
extern const std::uint8_t kAvdViewIcon[];
extern const std::size_t kAvdViewIconSize;

namespace {

// MF_END marks the last item of its level: "&File" ends the menu bar and "E&xit" ends the popup.
const layer::resources::MenuItemTemplate kAvdMenu[] = {
    {MF_POPUP | MF_END, 0, "&File"},  {MF_STRING, IDM_OPENAVD, "&Open AVD File"}, {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_ABOUT, "&About"}, {MF_STRING | MF_END, IDM_EXIT, "E&xit"},
};

}  // namespace

void RegisterAvdViewResources() {
  layer::resources::RegisterMenu(IDR_AVDMENU, kAvdMenu);
  layer::resources::RegisterIcon(IDI_AVDICON, std::span<const std::uint8_t>(kAvdViewIcon, kAvdViewIconSize));
}
