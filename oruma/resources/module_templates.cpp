// The eleven module page templates. Every module page has the same ten rows of controls with
// the same ids; a template holds only the rows its module uses, captioned for that module.

#include <array>
#include <vector>

#include "layer/dialog_templates.h"
#include "resources/templates.h"

namespace {

using layer::resources::DialogItem;
using namespace oruma_templates;

struct Row {
  int index;  // the control's number, 0..9
  const char* caption;
};

struct ModuleTemplate {
  const char* name;
  const char* title;
  std::vector<Row> rows;
};

// clang-format off
const ModuleTemplate Modules[] = {
    {"DLGBEZIER",
     "Bezier Setup",
     {{0, "Beziers"}, {1, "Symmetry"}, {2, "Trail Length"}, {3, "Width"}, {4, "Speed"}, {5, "Duration"},
      {9, "Strength"}}},
    {"DLGCYCLIC",
     "Cyclic Setup",
     {{0, "Number of Objects"},
      {1, "Spasticity"},
      {2, "Trail Length"},
      {3, "Diameter"},
      {4, "Planar Symmetry"},
      {5, "Object Rotation"},
      {6, "Object Sides"},
      {7, "Object Type"},
      {9, "Strength"}}},
    {"DLGPATTERN",
     "Pattern Setup",
     {{0, "Number of Waves"},
      {1, "Turbulence"},
      {2, "Pattern Type"},
      {3, "Image Duration"},
      {4, "Turbulence Type"},
      {5, "Pattern Density"},
      {9, "Strength"}}},
    {"DLGPLASMA",
     "Plasma Setup",
     {{0, "Roughness"}, {1, "Update Delay"}, {2, "<unused>"}, {3, "Image Duration"}, {9, "Strength"}}},
    {"DLGPOLY",
     "Polygon Setup",
     {{0, "Vertices"}, {1, "Symmetry"}, {2, "Speed"}, {3, "Mirroring/Border"}, {9, "Strength"}}},
    {"DLGSPHERE", "Sphere Setup", {{0, "Size"}, {1, "Symmetry"}, {2, "Type"}, {3, "Image Duration"}, {9, "Strength"}}},
    {"DLGSTAIN",
     "Stain Setup",
     {{0, "Number of Nodes"}, {1, "<unused>"}, {2, "Stain Type"}, {3, "Image Duration"}, {9, "Strength"}}},
    {"DLGSTAR",
     "Star Setup",
     {{0, "Number of Stars"},
      {1, "Star Size"},
      {2, "Speed"},
      {3, "X-Rotation"},
      {4, "Y-Rotation"},
      {5, "Z-Rotation"},
      {6, "Star Rotation"},
      {7, "Star Sides"},
      {8, "Star Type"},
      {9, "Strength"}}},
    {"DLGVORTEX",
     "Vortex Setup",
     {{0, "Points on edge"},
      {1, "Spasticity"},
      {2, "Amplitude"},
      {3, "Image Duration"},
      {4, "Type"},
      {5, "Collapse rate"},
      {9, "Strength"}}},
    {"DLGEFFECT",
     "Effects Setup",
     {{0, "Effect Type"}, {1, "X Strength"}, {2, "Y Strength"}, {3, "Display Interval"}, {9, "Strength"}}},
    {"DLGRANDOM",
     "Random Setup",
     {{0, "Actv/Svd/Snd"},
      {1, "Maximum at once"},
      {2, "Duration"},
      {3, "Random Controls"},
      {4, "Clear Screen"},
      {9, "Strength"}}},
};
// clang-format on

constexpr int MainSlider[10] = {1099, 1090, 1091, 1092, 1093, 1094, 1095, 1096, 1097, 1098};
constexpr short FirstRowTop = 26;
constexpr short RowHeight = 16;

// The controls of one row at its place on the page: caption, source list, and either the main
// slider with its value box (shown) or the low and high pairs with the sense box and spin
// button (hidden), in the same space.
void AddRow(std::vector<DialogItem>* items, int i, const char* caption, short y) {
  const DWORD hidden = ~static_cast<DWORD>(WS_VISIBLE);
  items->push_back({"STATIC", Label, 12, static_cast<short>(y + 2), 72, 8, -1, caption});
  items->push_back({"COMBOBOX", DropList, 86, y, 52, 120, 1169 + i});
  items->push_back({TRACKBAR_CLASSA, Slider, 142, y, 116, 12, MainSlider[i]});
  items->push_back({"EDIT", Number, 260, static_cast<short>(y + 1), 28, 11, 1000 + i});
  items->push_back({TRACKBAR_CLASSA, Slider & hidden, 142, y, 38, 12, 1179 + i});
  items->push_back({"EDIT", Number & hidden, 180, static_cast<short>(y + 1), 22, 11, 1199 + i});
  items->push_back({TRACKBAR_CLASSA, Slider & hidden, 204, y, 38, 12, 1189 + i});
  items->push_back({"EDIT", Number & hidden, 242, static_cast<short>(y + 1), 22, 11, 1209 + i});
  items->push_back({"EDIT", ReadOnlyNumber & hidden, 266, static_cast<short>(y + 1), 14, 11, 1147 + 2 * i});
  items->push_back({UPDOWN_CLASSA, Spin & hidden, 280, static_cast<short>(y + 1), 9, 11, 1146 + 2 * i});
}

}  // namespace

namespace oruma_templates {

void RegisterModulePages() {
  for (const ModuleTemplate& m : Modules) {
    std::vector<DialogItem> items;
    items.push_back({"BUTTON", Group, 6, 4, 288, 182, -1, "Control Settings"});
    items.push_back({"STATIC", Label, 86, 15, 52, 8, -1, "Source"});
    short y = FirstRowTop;
    for (const Row& row : m.rows) {
      AddRow(&items, row.index, row.caption, y);
      y = static_cast<short>(y + RowHeight);
    }
    items.push_back({"BUTTON", Push, 6, 194, 120, 14, 1086, "Test Module Settings"});
    items.push_back({"BUTTON", Push, 174, 194, 120, 14, 1085, "Test All Settings"});
    // The template's data is copied when it is registered.
    layer::resources::RegisterDialog(m.name, {PageStyle, 0, 0, PageWidth, PageHeight, m.title, Font, 8, items});
  }
}

}  // namespace oruma_templates
