// The "Palette" page: the palette engine's timing, the five channel trios, the animation method
// of each channel and three switches. The controls hold the values while the page is shown;
// they go back into the engine when the page is left (the sheet also leaves it before OK) or a
// test starts.

#include "config/config.h"
#include "runtime/palette_engine.h"

namespace {

// A slider, its box, its range, and the engine field it edits.
struct SliderRow {
  int slider;
  int box;
  int minimum;
  int maximum;
  // The table lambdas capture nothing, so they convert to plain function pointers and a row needs
  // no state of its own; the engine is passed in on each call.
  std::int32_t (*get)(const PaletteAnimator&);
  void (*set)(PaletteAnimator&, int);
};

// A Shared field is converted to its own type T first and then widened, so a 16-bit unsigned field
// such as 3000 event ticks arrives as a non-negative 32-bit number.
template <typename T>
std::int32_t Value(const Shared<T>& field) {
  return static_cast<std::int32_t>(static_cast<T>(field));
}

// Duration, Cycle Rate, Event Rate.
const SliderRow SingleRows[] = {
    {1045, 1010, 1, 300, [](const PaletteAnimator& p) { return Value(p.seconds); },
     [](PaletteAnimator& p, int v) { p.seconds = static_cast<std::uint16_t>(v); }},
    {1040, 1008, 20, 300, [](const PaletteAnimator& p) { return Value(p.cycleRate); },
     [](PaletteAnimator& p, int v) { p.cycleRate = v; }},
    {1047, 1011, 0, 3000, [](const PaletteAnimator& p) { return Value(p.eventTicks); },
     [](PaletteAnimator& p, int v) { p.eventTicks = static_cast<std::uint16_t>(v); }},
};

// The channel trios: Red, Green, Blue slider and box of each, with the field of each channel.
struct TrioRow {
  // The index c selects the same channel in slider, box, get and set. The three channels of a trio
  // share one range, which lets a position be copied from one slider to the others.
  int slider[3];
  int box[3];
  int minimum;
  int maximum;
  std::int32_t (*get)(const PaletteAnimator&, int c);
  void (*set)(PaletteAnimator&, int c, int value);
};

// clang-format off
const TrioRow Trios[] = {
    {{1054, 1043, 1041}, {1021, 1028, 1029}, 0, 200,
     [](const PaletteAnimator& p, int c) { return Value(p.scale[c]); },
     [](PaletteAnimator& p, int c, int v) { p.scale[c] = v; }},
    {{1042, 1044, 1055}, {1009, 1030, 1031}, 1, 60,
     [](const PaletteAnimator& p, int c) { return Value(p.density[c]); },
     [](PaletteAnimator& p, int c, int v) { p.density[c] = static_cast<std::uint16_t>(v); }},
    {{1046, 1056, 1057}, {1012, 1032, 1033}, 1, 200,
     [](const PaletteAnimator& p, int c) { return Value(p.fadeFactor[c]); },
     [](PaletteAnimator& p, int c, int v) { p.fadeFactor[c] = static_cast<std::uint16_t>(v); }},
    {{1068, 1070, 1078}, {1013, 1034, 1036}, 50, 99,
     [](const PaletteAnimator& p, int c) { return Value(p.rampDecay[c]); },
     [](PaletteAnimator& p, int c, int v) { p.rampDecay[c] = static_cast<std::uint16_t>(v); }},
    {{1069, 1077, 1079}, {1014, 1035, 1037}, 0, 50,
     [](const PaletteAnimator& p, int c) { return Value(p.rampRange[c]); },
     [](PaletteAnimator& p, int c, int v) { p.rampRange[c] = static_cast<std::uint16_t>(v); }},
};
// clang-format on

// The radio columns R, G, B, RGB; rows Ramp, Fade, Smooth, Coarse, Blackout, Random.
constexpr int MethodIds[4][6] = {
    {1074, 1073, 1076, 1072, 1071, 1075},
    {1051, 1050, 1053, 1049, 1048, 1052},
    {1025, 1024, 1027, 1023, 1022, 1026},
    {1018, 1017, 1020, 1016, 1015, 1019},
};

// Columns 0 to 2 are the single channels, column 3 is the combined RGB method. Returning a
// reference lets ShowSettings read and CollectSettings write through the same mapping.
Shared<std::uint16_t>& MethodField(PaletteAnimator& p, int column) {
  return column < 3 ? p.effect[column] : p.allEffect;
}

constexpr int TogetherBox = 1088;
constexpr int ShiftedBox = 1081;
constexpr int ForwardBox = 1082;
constexpr int TestButton = 1085;

// Fills the controls from the engine. Without an engine the controls stay as they are, and
// CollectSettings likewise does nothing.
void ShowSettings(HWND page) {
  if (Palette == nullptr) return;
  PaletteAnimator& p = *Palette;
  for (const SliderRow& row : SingleRows)
    SetupSliderPair(page, row.slider, row.box, row.minimum, row.maximum, row.get(p));
  for (const TrioRow& trio : Trios)
    for (int c = 0; c < 3; ++c)
      SetupSliderPair(page, trio.slider[c], trio.box[c], trio.minimum, trio.maximum, trio.get(p, c));
  CheckDlgButton(page, TogetherBox, p.together ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, ShiftedBox, p.shifted ? BST_CHECKED : BST_UNCHECKED);
  // The box stands for a direction of -1. Any other stored value shows as unticked, and
  // CollectSettings then writes 1.
  CheckDlgButton(page, ForwardBox, p.direction == -1 ? BST_CHECKED : BST_UNCHECKED);
  for (int column = 0; column < 4; ++column) {
    const int method = MethodField(p, column);
    // The row index is the stored method number, so the order of MethodIds must match the engine's
    // numbering. CheckDlgButton does not clear the rest of a radio group, so each button is set or
    // cleared explicitly. A method of 6 or more leaves the whole column clear.
    for (int row = 0; row < 6; ++row) CheckDlgButton(page, MethodIds[column][row], row == method ? BST_CHECKED : 0);
  }
}

void CollectSettings(HWND page) {
  if (Palette == nullptr) return;
  PaletteAnimator& p = *Palette;
  for (const SliderRow& row : SingleRows) row.set(p, ReadSlider(page, row.slider));
  for (const TrioRow& trio : Trios)
    for (int c = 0; c < 3; ++c) trio.set(p, c, ReadSlider(page, trio.slider[c]));
  p.shifted = IsDlgButtonChecked(page, ShiftedBox) == BST_CHECKED ? 1 : 0;
  p.direction = IsDlgButtonChecked(page, ForwardBox) == BST_CHECKED ? -1 : 1;
  p.together = IsDlgButtonChecked(page, TogetherBox) == BST_CHECKED ? 1 : 0;
  // A column with no button checked writes nothing, so a stored method that has no row here
  // survives a visit to the page.
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 6; ++row)
      if (IsDlgButtonChecked(page, MethodIds[column][row]) == BST_CHECKED)
        MethodField(p, column) = static_cast<std::uint16_t>(row);
}

// Keeps the number boxes, and with the together box ticked the sibling sliders, in step with a
// dragged slider. The engine fields are untouched until CollectSettings runs.
void SliderMoved(HWND page, HWND slider) {
  const int id = GetDlgCtrlID(slider);
  const int position = static_cast<int>(SendMessageA(slider, TBM_GETPOS, 0, 0));
  for (const SliderRow& row : SingleRows)
    if (id == row.slider) SetDlgItemInt(page, row.box, static_cast<UINT>(position), TRUE);
  // The check box is asked, not the engine's together field, because that field is updated only on
  // collection. A fresh tick therefore works from the next slider movement on.
  const bool together = IsDlgButtonChecked(page, TogetherBox) == BST_CHECKED;
  for (const TrioRow& trio : Trios) {
    for (int c = 0; c < 3; ++c) {
      if (id != trio.slider[c]) continue;
      if (together) {
        // Moving one slider of a trio to 40 puts 40 into all three sliders and boxes. TBM_SETPOS
        // sends no scroll message back, so this does not re-enter SliderMoved.
        for (int other = 0; other < 3; ++other) {
          SendDlgItemMessageA(page, trio.slider[other], TBM_SETPOS, TRUE, position);
          SetDlgItemInt(page, trio.box[other], static_cast<UINT>(position), TRUE);
        }
      } else {
        SetDlgItemInt(page, trio.box[c], static_cast<UINT>(position), TRUE);
      }
    }
  }
  SettingsChanged = 1;
}

}  // namespace

INT_PTR CALLBACK PalettePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // The controls are filled on activation and not in WM_INITDIALOG, so every return to the
      // page shows the engine's present values.
      if (header->code == PSN_SETACTIVE) {
        ShowSettings(page);
      } else if (header->code == PSN_KILLACTIVE) {
        CollectSettings(page);
      } else {
        return FALSE;
      }
      // A dialog procedure's own return value only says that the message was handled; the answer
      // to the notification travels in DWL_MSGRESULT. Zero accepts the activation or lets the page
      // be left.
      SetWindowLongA(page, DWL_MSGRESULT, 0);
      return TRUE;
    }
    case WM_HSCROLL:
      // lParam is the slider's window; it is null when the message comes from a window's own
      // scroll bar.
      if (lParam != 0) SliderMoved(page, reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_COMMAND:
      // Other notification codes, such as an edit control reporting new text, are passed over, so
      // filling the number boxes does not by itself mark the settings as changed.
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      if (LOWORD(wParam) == TestButton) {
        // Collection must come before the test, or the test would run with the values from before
        // the latest edits.
        CollectSettings(page);
        RunSettingsTest();
      } else {
        SettingsChanged = 1;
      }
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) EndSettingsTest();
      return FALSE;
    default: return FALSE;
  }
}
