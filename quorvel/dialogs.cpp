// The settings dialog (template 2003) and the Start New dialog (template 115). Each list of the
// settings dialog is a table row: the control, the setting it edits and its words.

#include <cstdio>
#include <cstdlib>

#include "environment.h"
#include "isaac.h"
#include "resources/resource.h"
#include "saver.h"
#include "settings.h"
#include "win/dialog.h"
#include "win/files.h"
#include "win/shell.h"
#include "win/system.h"

namespace {

// One entry of a list: the text shown and the setting value it stands for.
struct Word {
  const char* label;
  int value;
};

const Word kChanceWords[] = {{"None", 0},      {"Nearly None", 2}, {"Very Slight", 5}, {"Slight", 10},
                             {"Moderate", 15}, {"High", 30},       {"Very High", 60},  {"Too High", 90}};
const Word kPopulationWords[] = {{"One", 1},     {"Five", 5},         {"Ten", 10},    {"Fifteen", 15},
                                 {"Twenty", 20}, {"Twenty Five", 25}, {"Thirty", 30}, {"Forty", 40}};
const Word kFrictionWords[] = {{"None", 0}, {"Slight", 2}, {"Moderate", 5}, {"High", 20}, {"Rigid", 50}};
const Word kGreenWords[] = {{"Too Low", 2}, {"Low", 3}, {"Normal", 4}, {"High", 5}, {"High Noon", 6}};
const Word kLifeSpanWords[] = {{"Ephemeral", 3500}, {"Transitory", 7000}, {"Moderate", 9000},
                               {"Long", 12000},     {"Very Long", 15000}, {"Immortal", 0}};
const Word kRegenCostWords[] = {
    {"Nothing", 0}, {"Cheap", 100}, {"Normal", 200}, {"Expensive", 300}, {"Too Expensive", 400}};
const Word kRegenTimeWords[] = {{"Immediate", 0}, {"Very Quickly", 1}, {"Quickly", 3},   {"Normal", 7},
                                {"Slowly", 15},   {"Very Slow", 31},   {"Too  Slow", 63}};

// The words are borrowed from the constant tables above, which live as long as the program.
struct ListControl {
  int id;
  std::atomic<int> Environment::*field;  // null: friction, in thousandths
  const Word* words;
  int count;
};

// Takes the number of words from the array itself, so a table can grow without a count to update.
template <int N>
constexpr ListControl List(int id, std::atomic<int> Environment::*field, const Word (&words)[N]) {
  return {id, field, words, N};
}

const ListControl kLists[] = {
    List(IDC_CHANCE, &Environment::chance, kChanceWords),
    List(IDC_POPULATION, &Environment::population, kPopulationWords),
    List(IDC_FRICTION, nullptr, kFrictionWords),
    List(IDC_GREEN, &Environment::green, kGreenWords),
    List(IDC_LIFESPAN, &Environment::lifeSpan, kLifeSpanWords),
    List(IDC_REGENCOST, &Environment::regenerationCost, kRegenCostWords),
    List(IDC_REGENTIME, &Environment::regenerationTime, kRegenTimeWords),
};

struct CheckControl {
  int id;
  std::atomic<int> Environment::*field;
};

const CheckControl kChecks[] = {
    {IDC_MOUSE, &Environment::mouse},
    {IDC_NOFLICKER, &Environment::noFlicker},
    {IDC_PARENTATTACK, &Environment::parentAttack},
    {IDC_SIBLINGSATTACK, &Environment::siblingsAttack},
    {IDC_ONECOLOR, &Environment::oneColor},
    {IDC_TWOCOLOR, &Environment::twoColor},
    {IDC_THREECOLOR, &Environment::threeColor},
};

// One settings dialog at a time; in configuration mode it owns a temporary environment.
Environment* DialogEnvironment = nullptr;
// True only when the dialog created DialogEnvironment itself; WM_DESTROY deletes it only then.
bool DialogOwnsEnvironment = false;

// Adds the words to the combo boxes, so it must run once per dialog or the entries would double. A
// word's table index also serves as its index in the box, which relies on the boxes keeping the
// order of insertion.
void FillControls(HWND dlg, Environment* env) {
  CheckRadioButton(dlg, IDC_NEWPOP, IDC_KEEPPOP, env->startNew == 1 ? IDC_NEWPOP : IDC_KEEPPOP);
  CheckDlgButton(dlg, IDC_NOSOUND, env->sound ? BST_UNCHECKED : BST_CHECKED);
  for (const CheckControl& c : kChecks) CheckDlgButton(dlg, c.id, (env->*c.field) ? BST_CHECKED : BST_UNCHECKED);
  const int mode = env->asexual;
  CheckRadioButton(dlg, IDC_ASEXUAL, IDC_BOTH, mode == 2 ? IDC_ASEXUAL : mode == 1 ? IDC_SEXUAL : IDC_BOTH);
  for (const ListControl& list : kLists) {
    const int value = list.field ? (env->*list.field).load() : FrictionThousandths(env);
    // A value that matches no word leaves the first entry selected, and ReadControls would then
    // store that entry's value: a chance of 7 shows as None and is saved as 0.
    int selected = 0;
    for (int i = 0; i < list.count; ++i) {
      SendDlgItemMessageA(dlg, list.id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list.words[i].label));
      if (list.words[i].value == value && selected == 0) selected = i;
    }
    SendDlgItemMessageA(dlg, list.id, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  }
}

// The counterpart of FillControls: it writes the controls into the environment but saves nothing,
// so callers follow it with SaveSettings.
void ReadControls(HWND dlg, Environment* env) {
  for (const CheckControl& c : kChecks) env->*c.field = IsDlgButtonChecked(dlg, c.id) == BST_CHECKED ? 1 : 0;
  env->startNew = IsDlgButtonChecked(dlg, IDC_NEWPOP) == BST_CHECKED ? 1 : 0;
  // Stores 1 for sexual, 2 for asexual and 3 for both; the last is also the result when no button
  // is checked.
  env->asexual = IsDlgButtonChecked(dlg, IDC_SEXUAL) == BST_CHECKED    ? 1
                 : IsDlgButtonChecked(dlg, IDC_ASEXUAL) == BST_CHECKED ? 2
                                                                       : 3;
  env->sound = IsDlgButtonChecked(dlg, IDC_NOSOUND) == BST_CHECKED ? 0 : 1;
  for (const ListControl& list : kLists) {
    const auto at = SendDlgItemMessageA(dlg, list.id, CB_GETCURSEL, 0, 0);
    // With nothing selected the box answers -1, and the setting becomes 0 instead of reading
    // outside the table.
    const int value = at >= 0 && at < list.count ? list.words[at].value : 0;
    if (list.field)
      env->*list.field = value;
    else
      SetFrictionThousandths(env, value);
  }
  // Comes after the loop so that it works with the newly stored settings.
  UpdateGainTable(env);
}

void OpenHelp(HWND dlg) { WinHelpA(dlg, "Quorvel 3.hlp", HELP_INDEX, 0); }

}  // namespace

// Serves two cases, told apart by lParam at WM_INITDIALOG: an environment passed in is borrowed,
// while a null one makes the dialog create its own. Returning FALSE leaves a message to the
// default handling.
INT_PTR CALLBACK SettingsDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      DialogEnvironment = reinterpret_cast<Environment*>(lParam);
      DialogOwnsEnvironment = false;
      if (!DialogEnvironment) {
        DialogEnvironment = new (std::nothrow) Environment(dlg);
        if (!DialogEnvironment) {
          // Ends with 2, so the caller can tell a failed allocation from OK (TRUE) and Cancel
          // (FALSE).
          EndDialog(dlg, 2);
          return TRUE;
        }
        DialogOwnsEnvironment = true;
      }
      SetWindowTextA(dlg, "Quorvel 3.0 Settings");
      // Must precede FillControls, which shows what the environment holds. A borrowed environment
      // is reloaded as well.
      LoadSettings(DialogEnvironment);
      FillControls(dlg, DialogEnvironment);
      // Prepares the path that the erase button uses later.
      ComputePopulationFilePath();
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          ReadControls(dlg, DialogEnvironment);
          SaveSettings(DialogEnvironment);
          EndDialog(dlg, TRUE);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, FALSE); return TRUE;
        case IDC_ERASE:
          if (!DeleteFileA(PopulationFilePath)) {
            MessageBoxA(dlg, "Population already erased.", "Quorvel 3.0", MB_OK | MB_ICONWARNING);
          } else {
            MessageBoxA(dlg, "The current population has been erased.", "Quorvel 3.0", MB_OK | MB_ICONINFORMATION);
          }
          return TRUE;
        case IDC_HELPBUTTON:
          // In configuration mode there is no running simulation to keep, so only the help opens
          // and the dialog stays.
          if (DialogOwnsEnvironment) {
            OpenHelp(dlg);
          } else {
            Environment* env = DialogEnvironment;
            // Skipped in a preview or once a stop has been requested; help still opens and the
            // program still quits.
            if (env->StopRequest == 0 && !env->Preview) {
              ReadControls(dlg, env);
              SaveSettings(env);
              // Pausing around the save keeps the population from changing while it is written;
              // settings go first, from the controls as they now stand.
              PauseSimulation(env);
              SavePopulation(env);
              ResumeSimulation(env);
            }
            OpenHelp(dlg);
            // Ends the message loop, so the saver leaves the screen to the help window.
            PostQuitMessage(0);
          }
          return TRUE;
        default: break;
      }
      break;
    case WM_DESTROY:
      if (DialogOwnsEnvironment) delete DialogEnvironment;
      // Cleared for borrowed environments too, so that no pointer outlives the dialog.
      DialogEnvironment = nullptr;
      DialogOwnsEnvironment = false;
      break;
    default: break;
  }
  return FALSE;
}

BOOL WINAPI ScreenSaverConfigureDialog(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  // The procedure returns only TRUE or FALSE, so narrowing to BOOL loses nothing.
  return static_cast<BOOL>(SettingsDialogProc(dlg, message, wParam, lParam));
}

// The dialogs need no window classes of their own, but the answer must be TRUE: WinMain exits with
// 1 otherwise.
BOOL WINAPI RegisterDialogClasses(HANDLE) { return TRUE; }

// Set before the Start New dialog ends with 1; after Cancel, which ends with 0, it keeps its
// earlier value.
std::uint32_t PendingSeed = 0;

INT_PTR CALLBACK StartNewDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      // Holds the largest 32-bit seed, ten digits and the terminator.
      char text[16];
      std::snprintf(text, sizeof text, "%u", CurrentSeed);
      SetDlgItemTextA(dlg, IDC_SEED, text);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_RANDOMSTART:
          PendingSeed = GetTickCount();
          EndDialog(dlg, 1);
          return TRUE;
        case IDC_SEEDSTART: {
          char text[32] = "";
          GetDlgItemTextA(dlg, IDC_SEED, text, sizeof text);
          // Reading stops at the first character that is no digit: "12ab" gives 12, and empty or
          // purely alphabetic text gives 0.
          PendingSeed = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
          EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
        default: break;
      }
      break;
    default: break;
  }
  return FALSE;
}
