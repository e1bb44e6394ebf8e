// The "Sound" page: the global sound switches, each colour channel's sound source with its
// intensity range and sensitivity, the analyser's status and its start.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "config/config.h"
#include "runtime/palette_engine.h"
#include "runtime/settings_store.h"
#include "runtime/sound_link.h"

namespace {

// The six switches: four live in the shared sound block, two in this process.
struct Switch {
  int id;
  BlockInt blockField;
  // Decides where the switch lives: non-null means this variable, null means blockField in the
  // settings block. The two rows with a global carry {0} as blockField, which is not read because
  // global is tested first.
  std::int32_t* global;
};
const Switch Switches[] = {
    {1038, SyncLight, nullptr}, {1041, SyncDraw, nullptr}, {1042, SlowCPU, nullptr},
    {1044, AutoGain, nullptr},  {1039, {0}, &ShowInfo},    {1043, {0}, &AutoRun},
};

struct ChannelRow {
  // All ids of one channel. The row number is also the index into the engine's scaleLo, scaleHi,
  // sense and source arrays, so rows must not be reordered.
  int lowSlider, lowBox, highSlider, highBox, senseSpin, senseBox, sourceList;
};
constexpr ChannelRow Channels[3] = {
    {1270, 1273, 1288, 1276, 1282, 1279, 1285},
    {1271, 1274, 1289, 1277, 1283, 1280, 1286},
    {1272, 1275, 1290, 1278, 1284, 1281, 1287},
};

constexpr int StatusBox = 1110;

// The count of loaded sets when the page was last shown; a page never shown holds nothing.
unsigned shownAt = ~0u;
constexpr int LaunchButton = 1109;
constexpr int TestButton = 1085;

// Needs no palette engine, so the switches are shown even when ShowChannels has to return early.
void ShowSwitches(HWND page) {
  for (const Switch& s : Switches) {
    const std::int32_t on = s.global != nullptr ? *s.global : Get(SettingsBlock(), s.blockField);
    CheckDlgButton(page, s.id, on ? BST_CHECKED : BST_UNCHECKED);
  }
}

void ShowChannels(HWND page) {
  if (Palette == nullptr) return;
  for (int c = 0; c < 3; ++c) {
    const ChannelRow& row = Channels[c];
    SetupSliderPair(page, row.lowSlider, row.lowBox, 0, 100, Palette->scaleLo[c]);
    SetupSliderPair(page, row.highSlider, row.highBox, 0, 100, Palette->scaleHi[c]);
    SetDlgItemInt(page, row.senseBox, static_cast<UINT>(static_cast<std::int32_t>(Palette->sense[c])), FALSE);
    // Sources are stored from 1, list entries count from 0: source 3 selects entry 2. Source 0
    // becomes -1, which clears the selection. CB_SETCURSEL raises no CBN_SELCHANGE, so showing the
    // page does not count as an edit.
    SendDlgItemMessageA(page, row.sourceList, CB_SETCURSEL, static_cast<WPARAM>(Palette->source[c] - 1), 0);
  }
}

// A box read as an unsigned decimal number; 0 when it does not hold one.
std::int32_t BoxNumber(HWND page, int id) {
  // The flag separates a real 0 from a failed read. Empty text, letters or a minus sign fail the
  // unsigned conversion and give 0.
  BOOL ok = FALSE;
  const UINT value = GetDlgItemInt(page, id, &ok, FALSE);
  return ok ? static_cast<std::int32_t>(value) : 0;
}

// Stores the switches first, since they do not depend on the engine, then the channel numbers. The
// sources are absent here because SourceChanged writes them as soon as a list changes.
void CollectSettings(HWND page) {
  for (const Switch& s : Switches) {
    const std::int32_t on = IsDlgButtonChecked(page, s.id) == BST_CHECKED ? 1 : 0;
    if (s.global != nullptr)
      *s.global = on;
    else
      Set(SettingsBlock(), s.blockField, on);
  }
  if (Palette == nullptr) return;
  for (int c = 0; c < 3; ++c) {
    // The boxes are read, not the sliders, so a number typed by hand counts too; SliderMoved has
    // already copied slider positions into them.
    Palette->scaleLo[c] = BoxNumber(page, Channels[c].lowBox);
    Palette->scaleHi[c] = BoxNumber(page, Channels[c].highBox);
    Palette->sense[c] = BoxNumber(page, Channels[c].senseBox);
  }
}

bool SenseSpun(HWND page, const NMUPDOWN* notice) {
  if (Palette == nullptr) return false;
  for (int c = 0; c < 3; ++c) {
    if (static_cast<int>(notice->hdr.idFrom) != Channels[c].senseSpin) continue;
    // The delta is subtracted: with a sense of 4, a delta of -1 gives 5 and +1 gives 3. The clamp
    // holds the result in 1 to 10, so a further step up from 10 stays at 10.
    const std::int32_t sense = std::clamp(static_cast<std::int32_t>(Palette->sense[c]) - notice->iDelta, 1, 10);
    Palette->sense[c] = sense;
    // The box must follow the engine field, because CollectSettings later reads the sense back
    // from the box.
    SetDlgItemInt(page, Channels[c].senseBox, static_cast<UINT>(sense), FALSE);
    SettingsChanged = 1;
    return true;
  }
  return false;
}

void SourceChanged(HWND page) {
  if (Palette == nullptr) return;
  // All three lists are read again whichever one changed; the unchanged ones write back the source
  // they already show.
  for (int c = 0; c < 3; ++c) {
    const LRESULT selected = SendDlgItemMessageA(page, Channels[c].sourceList, CB_GETCURSEL, 0, 0);
    // A channel whose stored source the list does not show keeps it.
    if (selected != CB_ERR) Palette->source[c] = static_cast<std::int32_t>(selected) + 1;
  }
  SettingsChanged = 1;
}

void SliderMoved(HWND page, HWND slider) {
  const int id = GetDlgCtrlID(slider);
  const auto position = static_cast<UINT>(SendMessageA(slider, TBM_GETPOS, 0, 0));
  for (const ChannelRow& row : Channels) {
    if (id == row.lowSlider) SetDlgItemInt(page, row.lowBox, position, TRUE);
    if (id == row.highSlider) SetDlgItemInt(page, row.highBox, position, TRUE);
  }
  SettingsChanged = 1;
}

BOOL Command(HWND page, int id, int code) {
  if (id == TestButton) {
    CollectSettings(page);
    RunSettingsTest();
    return TRUE;
  }
  if (id == LaunchButton) {
    LaunchAnalyser(page, 0);
    // The status is composed again right after the launch, since its text depends on the
    // analyserRunning flag.
    ShowAnalyserStatus(GetDlgItem(page, StatusBox));
    return TRUE;
  }
  for (const ChannelRow& row : Channels)
    if (id == row.sourceList && code == CBN_SELCHANGE) return SourceChanged(page), TRUE;
  // A click only marks the settings as changed. The new state stays in the button until
  // CollectSettings reads it.
  for (const Switch& s : Switches)
    if (id == s.id && code == BN_CLICKED) {
      SettingsChanged = 1;
      return TRUE;
    }
  return FALSE;
}

}  // namespace

void ShowAnalyserStatus(HWND box) {
  const DWORD version = ReadRegistryDword(HKEY_CURRENT_USER, AnalyserKey, "Current Version");
  // The high 16 bits hold the major number and the low 16 the minor one: 0x00020003 is version
  // 2.3, the one pair the tests below accept.
  const int major = static_cast<int>(version >> 16);
  const int minor = static_cast<int>(version & 0xFFFF);
  char text[512];
  // Zero has to be tested first, or it would fall into the next branch and be reported as version
  // 0.0.
  if (version == 0)
    std::snprintf(text, sizeof text, "Aurvox has not been installed -- sound synchronization is unavaliable!");
  else if (major != 2 || minor != 3)
    std::snprintf(text, sizeof text,
                  "You are running version %d.%d of Aurvox.  This version is not fully compatible withversion %d.%d "
                  "of The Orumatic Screen Saver.  Please download the latest versions of both packages.",
                  major, minor, OrumaMajor, OrumaMinor);
  else if (Get(SettingsBlock(), analyserRunning) != 0)
    std::snprintf(text, sizeof text,
                  "The present versions of The Orumatic Screen Saver and Aurvox will function together to provide "
                  "sound synchronization.");
  else
    std::snprintf(text, sizeof text, "Aurvox must be running in order for sound synchronization to function.");
  SetWindowTextA(box, text);
}

INT_PTR CALLBACK SoundPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      ShowSwitches(page);
      // The lists need their entries before ShowChannels can select one, so they are filled once
      // here, ahead of the first activation.
      for (const ChannelRow& row : Channels) FillSourceList(GetDlgItem(page, row.sourceList), 1, 1);
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      switch (header->code) {
        case PSN_SETACTIVE:
          ShowAnalyserStatus(GetDlgItem(page, StatusBox));
          ShowSwitches(page);
          ShowChannels(page);
          // Remembers which loaded set the controls now reflect, for the check in PSN_APPLY.
          shownAt = SetsLoaded;
          break;
        case PSN_KILLACTIVE: CollectSettings(page); break;
        case PSN_APPLY:
          // If a set was loaded after the page was last shown, the controls still hold the older
          // values and collecting them would overwrite the new set. Shown at count 2 with the
          // count now 3, nothing is collected. The starting value ~0u does the same for a page
          // that was never shown.
          if (shownAt == SetsLoaded) CollectSettings(page);
          break;
        case UDN_DELTAPOS: return SenseSpun(page, reinterpret_cast<const NMUPDOWN*>(lParam)) ? TRUE : FALSE;
        default: return FALSE;
      }
      SetWindowLongA(page, DWL_MSGRESULT, 0);
      return TRUE;
    }
    case WM_COMMAND: return Command(page, LOWORD(wParam), HIWORD(wParam));
    case WM_HSCROLL:
      if (lParam != 0) SliderMoved(page, reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        EndSettingsTest();
        // The analyser may have started or stopped while another window was active, so its status
        // is looked up again.
        ShowAnalyserStatus(GetDlgItem(page, StatusBox));
      }
      return FALSE;
    default: return FALSE;
  }
}
