// The templates of the "Main Settings", "Palette", "Sound" and "Display" pages, and the empty
// configuration dialog (2003) that is never shown.

#include "layer/dialog_templates.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "win/commctrl.h"
#include "win/dialog.h"

namespace {

using layer::resources::DialogItem;
using namespace oruma_templates;

// Each entry gives window class, style, x, y, width, height, id and text; -1 marks captions and
// frames that no code needs to find. Array order is tab order, so moving an entry changes keyboard
// navigation. WS_GROUP on High opens the radio group and WS_GROUP on "Clear screen" closes it;
// without the second, the arrow keys would run on past Low. The radio ids don't follow the screen:
// Normal is 1067, Low 1066. The combo box's height of 110 includes its opened list, and CBS_SORT
// means an entry's index is not its order of insertion.
const DialogItem MainItems[] = {
    {"STATIC", Label, 6, 4, 288, 26, -1,
     "Use the controls here to build your own displays using the modules provided.  You may configure the controls "
     "for the individual modules and the palette by selecting the corresponding panel."},
    {"BUTTON", Group, 6, 32, 140, 84, -1, "Active Modules"},
    {"BUTTON", Check | WS_GROUP, 14, 44, 60, 10, 1021, "Bezier"},
    {"BUTTON", Check, 14, 56, 60, 10, 1041, "Cyclic"},
    {"BUTTON", Check, 14, 68, 60, 10, 1060, "Pattern"},
    {"BUTTON", Check, 14, 80, 60, 10, 1061, "Plasma"},
    {"BUTTON", Check, 14, 92, 60, 10, 1062, "Polygon"},
    {"BUTTON", Check, 14, 104, 60, 10, 1082, "Sphere"},
    {"BUTTON", Check, 80, 44, 60, 10, 1083, "Stain"},
    {"BUTTON", Check, 80, 56, 60, 10, 1084, "Star"},
    {"BUTTON", Check, 80, 68, 60, 10, 1099, "Vortex"},
    {"BUTTON", Check, 80, 80, 60, 10, 1046, "Effect"},
    {"BUTTON", Check, 80, 92, 60, 10, 1070, "Random"},
    {"BUTTON", Group, 152, 32, 70, 50, -1, "CPU Usage"},
    {"BUTTON", Radio | WS_GROUP | WS_TABSTOP, 160, 43, 56, 10, 1065, "High"},
    {"BUTTON", Radio, 160, 55, 56, 10, 1067, "Normal"},
    {"BUTTON", Radio, 160, 67, 56, 10, 1066, "Low"},
    {"BUTTON", Check | WS_GROUP, 228, 40, 66, 10, 1036, "Clear screen"},
    {"BUTTON", Check, 228, 54, 66, 10, 1291, "Show Titles"},
    {"BUTTON", Push | WS_GROUP, 6, 122, 140, 14, 1085, "Preview"},
    {"BUTTON", Group, 152, 86, 142, 72, -1, "Saved Settings"},
    {"COMBOBOX", CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, 160, 98, 126, 110,
     1078},
    {"BUTTON", Push, 160, 116, 60, 14, 1080, "Save Selection"},
    {"BUTTON", Push, 226, 116, 60, 14, 1077, "Delete Selection"},
    {"BUTTON", Push, 160, 136, 60, 14, 1047, "Export"},
    {"BUTTON", Push, 226, 136, 60, 14, 1054, "Import"},
    {"EDIT", Note, 6, 164, 288, 44, 1059},
};

// Sliders stand in three columns 72 units apart (x 44, 116, 188), each with its value box 52
// further right (96, 168, 240). Slider and box ids have no common offset: red Scale pairs 1054
// with 1021, green 1043 with 1028, so code must pair them explicitly. The four METHOD_COLUMN
// blocks do share a pattern: each takes six consecutive ids in the same shuffled order, lowest id
// plus 3, 2, 5, 1, 0, 4. For the R column, from 1071, that gives 1074, 1073, 1076, 1072, 1071,
// 1075. WS_GROUP on "Group Together" ends the group before it.
const DialogItem PaletteItems[] = {
    {"STATIC", Label, 6, 2, 288, 18, -1,
     "Use the controls here to configure the color effect options.  These settings will be applied to all of the "
     "modules you've selected in the \"Main Settings\" panel."},
    {"STATIC", Label, 46, 22, 60, 8, -1, "Duration"},
    {"STATIC", Label, 118, 22, 60, 8, -1, "Cycle Rate"},
    {"STATIC", Label, 190, 22, 60, 8, -1, "Event Rate"},
    {TRACKBAR_CLASSA, Slider, 44, 30, 52, 12, 1045},
    {"EDIT", ShownNumber, 96, 31, 20, 10, 1010},
    {TRACKBAR_CLASSA, Slider, 116, 30, 52, 12, 1040},
    {"EDIT", ShownNumber, 168, 31, 20, 10, 1008},
    {TRACKBAR_CLASSA, Slider, 188, 30, 52, 12, 1047},
    {"EDIT", ShownNumber, 240, 31, 22, 10, 1011},
    {"STATIC", Label, 46, 46, 60, 8, -1, "Red"},
    {"STATIC", Label, 118, 46, 60, 8, -1, "Green"},
    {"STATIC", Label, 190, 46, 60, 8, -1, "Blue"},
    {"STATIC", Label, 8, 56, 36, 8, -1, "Scale"},
    {TRACKBAR_CLASSA, Slider, 44, 54, 52, 12, 1054},
    {"EDIT", ShownNumber, 96, 55, 20, 10, 1021},
    {TRACKBAR_CLASSA, Slider, 116, 54, 52, 12, 1043},
    {"EDIT", ShownNumber, 168, 55, 20, 10, 1028},
    {TRACKBAR_CLASSA, Slider, 188, 54, 52, 12, 1041},
    {"EDIT", ShownNumber, 240, 55, 20, 10, 1029},
    {"STATIC", Label, 8, 70, 36, 8, -1, "Density"},
    {TRACKBAR_CLASSA, Slider, 44, 68, 52, 12, 1042},
    {"EDIT", ShownNumber, 96, 69, 20, 10, 1009},
    {TRACKBAR_CLASSA, Slider, 116, 68, 52, 12, 1044},
    {"EDIT", ShownNumber, 168, 69, 20, 10, 1030},
    {TRACKBAR_CLASSA, Slider, 188, 68, 52, 12, 1055},
    {"EDIT", ShownNumber, 240, 69, 20, 10, 1031},
    {"BUTTON", Group, 4, 82, 264, 22, -1, "Fade"},
    {"STATIC", Label, 8, 92, 36, 8, -1, "Factor"},
    {TRACKBAR_CLASSA, Slider, 44, 90, 52, 12, 1046},
    {"EDIT", ShownNumber, 96, 91, 20, 10, 1012},
    {TRACKBAR_CLASSA, Slider, 116, 90, 52, 12, 1056},
    {"EDIT", ShownNumber, 168, 91, 20, 10, 1032},
    {TRACKBAR_CLASSA, Slider, 188, 90, 52, 12, 1057},
    {"EDIT", ShownNumber, 240, 91, 20, 10, 1033},
    {"BUTTON", Group, 4, 106, 264, 34, -1, "Ramp"},
    {"STATIC", Label, 8, 116, 36, 8, -1, "Decay"},
    {TRACKBAR_CLASSA, Slider, 44, 114, 52, 12, 1068},
    {"EDIT", ShownNumber, 96, 115, 20, 10, 1013},
    {TRACKBAR_CLASSA, Slider, 116, 114, 52, 12, 1070},
    {"EDIT", ShownNumber, 168, 115, 20, 10, 1034},
    {TRACKBAR_CLASSA, Slider, 188, 114, 52, 12, 1078},
    {"EDIT", ShownNumber, 240, 115, 20, 10, 1036},
    {"STATIC", Label, 8, 128, 36, 8, -1, "Range"},
    {TRACKBAR_CLASSA, Slider, 44, 126, 52, 12, 1069},
    {"EDIT", ShownNumber, 96, 127, 20, 10, 1014},
    {TRACKBAR_CLASSA, Slider, 116, 126, 52, 12, 1077},
    {"EDIT", ShownNumber, 168, 127, 20, 10, 1035},
    {TRACKBAR_CLASSA, Slider, 188, 126, 52, 12, 1079},
    {"EDIT", ShownNumber, 240, 127, 20, 10, 1037},
    {"BUTTON", Group, 4, 142, 170, 70, -1, "Animation method"},
    {"STATIC", Label, 52, 151, 20, 8, -1, "R"},
    {"STATIC", Label, 82, 151, 20, 8, -1, "G"},
    {"STATIC", Label, 112, 151, 20, 8, -1, "B"},
    {"STATIC", Label, 139, 151, 24, 8, -1, "RGB"},
    {"STATIC", Label, 10, 160, 36, 8, -1, "Ramp"},
    {"STATIC", Label, 10, 168, 36, 8, -1, "Fade"},
    {"STATIC", Label, 10, 176, 36, 8, -1, "Smooth"},
    {"STATIC", Label, 10, 184, 36, 8, -1, "Coarse"},
    {"STATIC", Label, 10, 192, 36, 8, -1, "Blackout"},
    {"STATIC", Label, 10, 200, 36, 8, -1, "Random"},
    METHOD_COLUMN(50, 1074, 1073, 1076, 1072, 1071, 1075),
    METHOD_COLUMN(80, 1051, 1050, 1053, 1049, 1048, 1052),
    METHOD_COLUMN(110, 1025, 1024, 1027, 1023, 1022, 1026),
    METHOD_COLUMN(140, 1018, 1017, 1020, 1016, 1015, 1019),
    {"BUTTON", Check | WS_GROUP, 182, 148, 112, 10, 1088, "Group Together"},
    {"BUTTON", Check, 182, 162, 112, 10, 1081, "Independent RGB shifting"},
    {"BUTTON", Check, 182, 176, 112, 10, 1082, "Scroll Forward"},
    {"BUTTON", Push | WS_GROUP, 182, 196, 112, 14, 1085, "Test Palette Settings"},
};

// The three colour rows sit 17 units apart and take their ids from 1270 to 1290 in seven blocks of
// three, one id per colour in each block. A control's id is therefore the Red row's id plus 0, 1
// or 2: Red's 1288 becomes 1289 for Green and 1290 for Blue. The blocks touch, so a fourth row
// could not continue the pattern: 1270 + 3 is already Red's 1273. Ids are unique only within a
// page; 1041 is "Allow Drawing Sync" here, "Cyclic" on the main page and a slider on the palette
// page.
const DialogItem SoundItems[] = {
    {"STATIC", Label, 6, 2, 288, 18, -1,
     "Use the controls here to configure the way sound input from Aurvox can influence the patterns generated by "
     "The Orumatic Screen Saver. "},
    {"BUTTON", Group, 6, 22, 288, 40, -1, "Global Sound Options"},
    {"BUTTON", Check | WS_GROUP, 14, 33, 88, 10, 1038, "Allow Palette Sync"},
    {"BUTTON", Check, 108, 33, 88, 10, 1041, "Allow Drawing Sync"},
    {"BUTTON", Check, 202, 33, 88, 10, 1042, "Turbo Mode"},
    {"BUTTON", Check, 14, 47, 88, 10, 1044, "Auto Adjust Gain"},
    {"BUTTON", Check, 108, 47, 88, 10, 1039, "Display CD Info"},
    {"BUTTON", Check, 202, 47, 88, 10, 1043, "Auto run Aurvox"},
    {"BUTTON", Group, 6, 66, 288, 74, -1, "Audio / Color Intensity"},
    {"STATIC", Label, 46, 76, 40, 8, -1, "Low"},
    {"STATIC", Label, 122, 76, 40, 8, -1, "High"},
    {"STATIC", Label, 196, 76, 30, 8, -1, "Sense"},
    {"STATIC", Label, 230, 76, 40, 8, -1, "Source"},
    SOUND_ROW(86, "Red", 1270, 1273, 1288, 1276, 1279, 1282, 1285),
    SOUND_ROW(103, "Green", 1271, 1274, 1289, 1277, 1280, 1283, 1286),
    SOUND_ROW(120, "Blue", 1272, 1275, 1290, 1278, 1281, 1284, 1287),
    {"EDIT", Note, 6, 146, 288, 42, 1110},
    {"BUTTON", Push, 6, 194, 90, 14, 1109, "Launch Aurvox"},
    {"BUTTON", Push, 204, 194, 90, 14, 1085, "Test All Settings"},
};

// The two mode fields are read-only edits without WS_TABSTOP, so the Tab key passes over them and
// code fills them in. "Set" starts disabled and takes no clicks until code enables it. The list
// box has no LBS_SORT, so modes stay in the order they are added and an index can stand for a
// mode. It has no LBS_NOTIFY either, so the page hears nothing when the selection changes and must
// ask for it when a button is pressed.
const DialogItem VideoItems[] = {
    {"STATIC", Label, 6, 2, 288, 26, -1,
     "Use the controls here to select the video mode for your system.  Note that some video modes may require that "
     "you reboot your system.   The Orumatic Screen Saver runs best in 256 color modes."},
    {"STATIC", Label, 6, 30, 288, 26, -1,
     "*** WARNING ***  Changing the display mode can leave your display unreadable if your monitor does not support "
     "the settings you choose.   Avoid changing to display modes where a restart is required unless you know that "
     "your monitor can handle it."},
    {"STATIC", Label, 6, 62, 74, 8, -1, "Current Mode:"},
    {"EDIT", ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE, 82, 60, 150, 12, 1039},
    {"STATIC", Label, 6, 80, 74, 8, -1, "Run screen saver in:"},
    {"EDIT", ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE, 82, 78, 150, 12, 1040},
    {"BUTTON", Push | WS_DISABLED, 238, 77, 56, 14, 1106, "Set"},
    {"STATIC", Label, 6, 96, 74, 8, -1, "Available Modes:"},
    {"LISTBOX", WS_BORDER | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, 6, 106, 226, 102, 1043},
    {"BUTTON", Push, 238, 106, 56, 14, 1104, "&Switch To"},
    {"BUTTON", Push, 238, 124, 56, 14, 2, "&Test"},
};

// One blank label, since C++ has no zero-length arrays and the template takes its items from an
// array.
const DialogItem EmptyItems[] = {
    {"STATIC", Label, 4, 4, 40, 8, -1, ""},
};

}  // namespace

namespace oruma_templates {

// Runs once from RegisterOrumaResources, ahead of the module pages and before the screen saver
// library starts, so the templates exist by the time a dialog is asked for. Pages are registered
// by name, the library's own dialog by number.
void RegisterFixedPages() {
  using layer::resources::RegisterDialog;
  // These four pages use the same style, size and font as the module pages, so they all match in
  // the configuration sheet. Positions are in dialog units, which scale with the font: a change to
  // the font or its size of 8 resizes the whole layout. The palette page's text refers to this
  // title, "Main Settings", so the two must change together.
  RegisterDialog("DLGMAIN", {PageStyle, 0, 0, PageWidth, PageHeight, "Main Settings", Font, 8, MainItems});
  RegisterDialog("DLGPALETTE", {PageStyle, 0, 0, PageWidth, PageHeight, "Palette Setup", Font, 8, PaletteItems});
  RegisterDialog("DLGSOUND", {PageStyle, 0, 0, PageWidth, PageHeight, "Sound Setup", Font, 8, SoundItems});
  RegisterDialog("DLGVIDEO", {PageStyle, 0, 0, PageWidth, PageHeight, "Display Setup", Font, 8, VideoItems});
  // 2003 is DLG_SCRNSAVECONFIGURE, the number under which the screen saver library looks up its
  // configuration dialog, so it can't be renumbered freely. It carries a popup frame of its own
  // instead of PageStyle because it is not a page of the sheet.
  RegisterDialog(2003,
                 {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 60, 20, "Empty", Font, 8, EmptyItems});
}

}  // namespace oruma_templates
