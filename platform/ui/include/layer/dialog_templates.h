#pragma once
// Dialog templates, kept as data in each program's resources/ folder and registered once at
// start, beside the other resources (layer/resources.h). Styles are the template's own, as in
// a compiled Windows template: a control needs WS_VISIBLE to be shown, WS_TABSTOP to take Tab
// and WS_GROUP to start a radio group; WS_CHILD is implied. Rectangles are in dialog units of
// the template's font.
//
//   const layer::resources::DialogItem kAboutItems[] = {
//     {"STATIC", SS_ICON | WS_VISIBLE, 8, 8, 20, 20, IDC_STATIC, "#401"},
//     {"STATIC", SS_LEFT | WS_VISIBLE, 36, 10, 130, 16, IDC_STATIC,
//      "A simple utility for displaying the contents of AVD files."},
//     {"BUTTON", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 66, 34, 40, 14, IDOK, "OK"},
//   };
//   layer::resources::RegisterDialog(403, {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
//                                          0, 0, 174, 54, "About AVDView", "MS Sans Serif", 8,
//                                          kAboutItems});
//
// Control classes: "BUTTON", "STATIC", "EDIT", "LISTBOX", "COMBOBOX", TRACKBAR_CLASS,
// UPDOWN_CLASS, or a class the program registered. The text of an SS_ICON static names its
// icon resource ("#401" or a name).

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "layer/resources.h"
#include "win/user.h"

namespace layer::resources {

struct DialogItem {
  const char* className;
  DWORD style;
  short x, y, cx, cy;
  int id;
  const char* text = "";
  DWORD exStyle = 0;
};

struct DialogTemplate {
  DWORD style;
  short x, y, cx, cy;
  const char* caption;
  const char* fontName;  // null: the system's dialog font, 8 points
  WORD pointSize;
  std::span<const DialogItem> items;
  DWORD exStyle = 0;
};

// Registers (or replaces) the template of that number or name. The data is copied. A template
// that names a control id twice is refused: false, a message on stderr, and any later use of
// the name fails.
bool RegisterDialog(Name name, const DialogTemplate& dialog);

// The registered template as the layer keeps it.
struct StoredItem {
  std::string className;
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;
  int id;
  std::string text;
};
struct StoredDialog {
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;
  std::string caption;
  std::string fontName;
  WORD pointSize;
  std::vector<StoredItem> items;
  std::string error;  // why the template cannot be used; empty when it can
};

// Null when nothing is registered under that name.
std::shared_ptr<const StoredDialog> FindDialog(const Name& name);
// "403" or "DLGMAIN": how logs and messages name a template.
std::string DialogName(const Name& name);

}  // namespace layer::resources
