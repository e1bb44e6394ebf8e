#pragma once
// Dialog windows inside the library: their state, their creation from a template and the modal
// loop, shared by dialog boxes, property sheets and file dialogs.

#include <functional>
#include <memory>
#include <string>

#include "layer/dialog_templates.h"
#include "win/dialog.h"

namespace layer::ui {

struct DialogState {
  HWND hwnd = nullptr;
  bool modal = false;
  bool ended = false;
  bool shown = false;
  INT_PTR result = 0;
  int baseX = 6;   // pixels per 4 horizontal dialog units
  int baseY = 13;  // pixels per 8 vertical dialog units
  std::string templateName;
  std::string answer;  // the scripted answer that closed it, if any
};

// The state of a dialog window made by this library, or null.
DialogState* StateOf(HWND hwnd);

// What a dialog window is made with.
struct DialogSpec {
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;  // the owner, or the parent of a child dialog (a property page)
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string caption;
  std::string fontName;  // empty: the default dialog font
  int pointSize = 8;
  short x = 0, y = 0, cx = 0, cy = 0;     // dialog units
  int pixelWidth = -1, pixelHeight = -1;  // when given, the size in pixels instead of cx, cy
  DLGPROC proc = nullptr;
  bool modal = false;
  std::string templateName;
};

// Makes the dialog window (hidden) with its state; null on failure.
HWND CreateDialogWindow(const DialogSpec& spec);
// Makes the dialog of a template: the window, its controls, then WM_INITDIALOG with `param`;
// shown when the template has WS_VISIBLE. Reports a missing or broken template on stderr and
// returns null.
HWND CreateFromTemplate(HINSTANCE instance, const resources::Name& name, HWND parent, DLGPROC proc, LPARAM param,
                        bool modal, bool asChild = false);
// The size in pixels of a template's dialog, or (0, 0) when it is missing.
SIZE TemplatePixels(const resources::Name& name);

// Runs messages until `ended` says so or WM_QUIT arrives (which is posted again). Keys meant
// for the dialog manager go to IsDialogMessageA first.
void RunModalLoop(HWND dialog, const std::function<bool()>& ended);

// Disables the owner, shows the dialog, runs the loop, enables the owner again; under
// automation the dialog asks for a scripted answer (see automation_ui.h).
void RunModal(HWND dialog, HWND owner, const std::function<bool()>& ended);

// A modal dialog or sheet from its start to its end: runs it until it has ended (unless its
// start ended it already), has `log` note a dialog that was shown, destroys it and returns its
// result (0 when it ended without one).
INT_PTR RunModalToEnd(HWND dialog, HWND owner, const std::function<void(const DialogState&, INT_PTR)>& log);

// Where a top-level window of this size goes centred over `owner` when it is shown, else
// over the screen.
POINT CentredOver(HWND owner, int width, int height);

// The message a dialog posts itself to take its next scripted answer when it is idle.
inline constexpr UINT kTakeAnswer = 0x7FF0;

}  // namespace layer::ui
