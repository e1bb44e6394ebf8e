// Quor30's resources as data: the description, icon and cursors, the pop-up menu, the settings
// and Start New dialog templates, and the WAVE sounds.

#include "layer/resources.h"

#include "layer/dialog_templates.h"
#include "quorvel_data.h"
#include "resource.h"
#include "win/dialog.h"

namespace {

using layer::resources::DialogItem;

// A flat list in which MF_END marks the last item of its level: the first entry is the whole menu
// bar, and the Exit entry closes the pop-up. ShowMenu takes submenu 0, which is that first entry,
// and rewrites the Feed and Pause texts by their ids each time.
const layer::resources::MenuItemTemplate kPopupMenu[] = {
    {MF_POPUP | MF_END, 0, "Quorvel"},
    {MF_STRING, IDM_FEED, "Feed &Biots"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_SETTINGS, "&Change Settings..."},
    {MF_STRING, IDM_STARTNEW, "&Start New..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_PAUSE, "Pa&use"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, IDM_EXIT, "E&xit"},
};

constexpr DWORD kVisible = WS_VISIBLE;
// The auto styles make the buttons change their own state on a click, without help from the dialog
// procedure.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
// Has no tab stop of its own: the first button of each set adds WS_GROUP and WS_TABSTOP, and the
// arrow keys move within the set.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;

// The order matters, since Tab follows it and a group runs from one WS_GROUP to the next. Choosing
// an auto radio button clears the others of its group, so the Erase button and the "Color
// Reactions:" label carry WS_GROUP to close the radio sets before them. A combo box's height of 90
// includes its dropped list. Ids 1 and 2 are IDOK and IDCANCEL, which Enter and Escape send.
const DialogItem kSettingsItems[] = {
    {"BUTTON", BS_GROUPBOX | kVisible, 7, 4, 136, 66, -1, "For each session:"},
    {"BUTTON", kRadio | WS_GROUP | WS_TABSTOP, 14, 16, 124, 10, IDC_NEWPOP, "Start with a new population"},
    {"BUTTON", kRadio, 14, 29, 124, 10, IDC_KEEPPOP, "Stay with current population"},
    {"BUTTON", kButton | WS_GROUP, 14, 47, 122, 14, IDC_ERASE, "Erase Current Population"},
    {"BUTTON", BS_GROUPBOX | kVisible, 7, 74, 136, 134, -1, "Environment"},
    {"STATIC", kLabel, 12, 88, 66, 9, -1, "Mutation rate:"},
    {"COMBOBOX", kList, 78, 86, 60, 90, IDC_CHANCE},
    {"STATIC", kLabel, 12, 105, 66, 9, -1, "Starting population:"},
    {"COMBOBOX", kList, 78, 103, 60, 90, IDC_POPULATION},
    {"STATIC", kLabel, 12, 122, 66, 9, -1, "Friction:"},
    {"COMBOBOX", kList, 78, 120, 60, 90, IDC_FRICTION},
    {"STATIC", kLabel, 12, 139, 66, 9, -1, "Solar Intensity:"},
    {"COMBOBOX", kList, 78, 137, 60, 90, IDC_GREEN},
    {"STATIC", kLabel, 12, 156, 66, 9, -1, "Life Span:"},
    {"COMBOBOX", kList, 78, 154, 60, 90, IDC_LIFESPAN},
    {"STATIC", kLabel, 12, 173, 66, 9, -1, "Regeneration Cost:"},
    {"COMBOBOX", kList, 78, 171, 60, 90, IDC_REGENCOST},
    {"STATIC", kLabel, 12, 190, 66, 9, -1, "Regeneration Rate:"},
    {"COMBOBOX", kList, 78, 188, 60, 90, IDC_REGENTIME},
    {"BUTTON", BS_GROUPBOX | kVisible, 150, 4, 138, 204, -1, "Options"},
    {"STATIC", kLabel, 156, 15, 120, 9, -1, "In General:"},
    {"BUTTON", kCheck | WS_GROUP, 162, 25, 120, 10, IDC_NOSOUND, "Turn off sounds"},
    {"BUTTON", kCheck, 162, 36, 120, 10, IDC_MOUSE, "Use Mouse"},
    {"BUTTON", kCheck, 162, 47, 120, 10, IDC_NOFLICKER, "Flicker free display (slower)"},
    {"STATIC", kLabel, 156, 62, 120, 9, -1, "Behaviors:"},
    {"BUTTON", kCheck, 162, 72, 120, 10, IDC_PARENTATTACK, "Allow parent to attack child"},
    {"BUTTON", kCheck, 162, 83, 120, 10, IDC_SIBLINGSATTACK, "Allow siblings to battle"},
    {"STATIC", kLabel, 156, 98, 120, 9, -1, "Reproduction:"},
    {"BUTTON", kRadio | WS_GROUP | WS_TABSTOP, 162, 108, 120, 10, IDC_ASEXUAL, "Asexual"},
    {"BUTTON", kRadio, 162, 119, 120, 10, IDC_SEXUAL, "Sexual"},
    {"BUTTON", kRadio, 162, 130, 120, 10, IDC_BOTH, "Both asexual and sexual"},
    {"STATIC", kLabel | WS_GROUP, 156, 145, 120, 9, -1, "Color Reactions:"},
    {"BUTTON", kCheck | WS_GROUP, 162, 155, 120, 10, IDC_ONECOLOR, "Allow single segment change"},
    {"BUTTON", kCheck, 162, 166, 120, 10, IDC_TWOCOLOR, "Allow radial color change"},
    {"BUTTON", kCheck, 162, 177, 120, 10, IDC_THREECOLOR, "Allow complete color change"},
    {"BUTTON", BS_DEFPUSHBUTTON | kVisible | WS_TABSTOP | WS_GROUP, 7, 216, 50, 14, 1, "OK"},
    {"BUTTON", kButton, 63, 216, 50, 14, 2, "Cancel"},
    {"BUTTON", kButton, 208, 216, 80, 14, IDC_HELPBUTTON, "What is going on?"},
};

// The seed button is the default, so Enter in the edit field starts with the typed seed. ES_NUMBER
// lets only digits be typed, and id 2 is IDCANCEL, so Escape cancels.
const DialogItem kStartNewItems[] = {
    {"BUTTON", kButton, 7, 7, 70, 14, IDC_RANDOMSTART, "Start randomly"},
    {"BUTTON", BS_DEFPUSHBUTTON | kVisible | WS_TABSTOP, 7, 27, 70, 14, IDC_SEEDSTART, "Start with this seed"},
    {"EDIT", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | kVisible | WS_TABSTOP, 84, 28, 86, 12, IDC_SEED},
    {"BUTTON", kButton, 120, 7, 50, 14, 2, "Cancel"},
};

}  // namespace

// Has to run before the saver window is created, because WM_CREATE already loads the punish cursor
// by its id. The menu and dialogs are found through the same ids in ShowMenu and MenuCommand.
void RegisterQuorvelResources() {
  using namespace layer::resources;
  RegisterString(IDS_QUORVEL_DESCRIPTION, "Quorvel 3");
  RegisterIcon(IDI_QUORVEL, kQuorvelIcon);
  RegisterCursor(IDC_PUNISH, kPunishCursor, 8, 30);
  RegisterCursor(IDC_FEED, kFeedCursor, 16, 2);
  RegisterMenu(IDR_POPUPMENU, kPopupMenu);
  // Sizes are in dialog units, which scale with the font, so another font resizes the whole
  // dialog. The bottom buttons end at 216 + 14 = 230 of 238 and the Options box at 150 + 138 = 288
  // of 295; a further row needs a taller dialog.
  RegisterDialog(IDD_SETTINGS, {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 295, 238, "", "Comic Sans MS",
                                8, kSettingsItems});
  // The widest row ends at 84 + 86 = 170 of 177 units, which leaves the same margin of 7 as on the
  // left.
  RegisterDialog(IDD_STARTNEW, {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 177, 49,
                                "How would you like to start?", "MS Sans Serif", 8, kStartNewItems});
  // These names are the keys by which sounds are played: the simulation thread asks for "begin",
  // ClickBiot for "FOOD" and "PUNISH". A name changed here must change there too.
  RegisterData("WAVE", "begin", kBeginWave);
  RegisterData("WAVE", "birth", kBirthWave);
  RegisterData("WAVE", "death", kDeathWave);
  RegisterData("WAVE", "old", kOldWave);
  RegisterData("WAVE", "extinct", kExtinctWave);
  RegisterData("WAVE", "FOOD", kFoodWave);
  RegisterData("WAVE", "PUNISH", kPunishWave);
  RegisterData("WAVE", "slurp", kSlurpWave);
}
