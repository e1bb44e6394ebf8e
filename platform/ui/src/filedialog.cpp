// GetOpenFileNameA and GetSaveFileNameA on the layer's own dialog (file_chooser.h), or on
// scripted answers under automation. The checks of the flags are made here, on Windows paths,
// for both.

#include <QWidget>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/strings.h"
#include "file_chooser.h"
#include "host/app.h"
#include "host/window.h"
#include "layer/automation.h"
#include "layer/dialog_templates.h"
#include "layer/host.h"
#include "layer/paths.h"
#include "ui_classes.h"
#include "win/commdlg.h"
#include "win/files.h"
#include "win/system.h"

namespace layer::ui {
namespace {

// One value per thread. RunFileDialog resets it on entry, so after a FALSE return 0 means the user
// cancelled or the answer was refused, and anything else names the failure.
thread_local DWORD tLastError = 0;

using Mode = FileDialogMode;
using Filter = FileFilter;

// Filled once from the caller's OPENFILENAMEA, so that the scripted and the interactive way work
// from the same values.
struct Request {
  Mode mode = Mode::Open;
  std::string title;
  std::vector<Filter> filters;
  int filterIndex = 0;  // 0-based
  std::string folder;   // Windows path of the folder to start in
  std::string name;     // the preset file name, without folder
  DWORD flags = 0;
  std::string defaultExtension;
};

std::string Trim(std::string_view text) {
  size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  return std::string(text.substr(a, b - a));
}

// The input is pairs of NUL-terminated strings ended by an empty one: "Text", "*.txt; *.doc" gives
// one filter described as "Text" with the patterns "*.txt" and "*.doc".
std::vector<Filter> ParseFilters(LPCSTR pairs) {
  std::vector<Filter> filters;
  if (pairs == nullptr) return filters;
  for (const char* p = pairs; *p != '\0';) {
    Filter filter;
    filter.description = p;
    p += filter.description.size() + 1;
    const std::string patterns = p;
    p += patterns.size() + 1;
    size_t start = 0;
    // For "*.a;*.b" (7 characters) the pieces end at 3 and 7, and start becomes 4, then 8, which
    // ends the loop. Empty pieces, as from a trailing semicolon, are dropped below.
    while (start <= patterns.size()) {
      const size_t end = std::min(patterns.find(';', start), patterns.size());
      const std::string one = Trim(std::string_view(patterns).substr(start, end - start));
      if (!one.empty()) filter.patterns.push_back(one);
      start = end + 1;
    }
    filters.push_back(std::move(filter));
    if (patterns.empty() && *p == '\0') break;
  }
  return filters;
}

// A template that hides the file name box asks for a folder only.
bool AsksForFolder(const OPENFILENAMEA& ofn) {
  if (!(ofn.Flags & OFN_ENABLETEMPLATE) || ofn.lpTemplateName == nullptr) return false;
  auto dialog = resources::FindDialog(resources::Name::FromWin(ofn.lpTemplateName));
  if (!dialog) return false;
  // The first item with the id edt1 decides; a template without such an item also counts as a
  // folder dialog.
  for (const auto& item : dialog->items)
    if (item.id == edt1) return !(item.style & WS_VISIBLE);
  return true;
}

std::string CurrentFolder() {
  char buffer[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof buffer, buffer);
  return buffer;
}

DWORD Attributes(const std::string& windowsPath) { return GetFileAttributesA(windowsPath.c_str()); }
bool IsFile(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Takes either slash, since the caller's preset name has not been normalised yet. A path ending in
// a slash gives an empty name.
std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Checks a chosen file against the flags. Returns an empty string when it passes, else why not
// (the text Windows shows). `ask` puts the overwrite question.
std::string Check(const Request& request, std::string* path, HWND owner) {
  // A folder dialog skips the file checks. The preset name is joined on, so "C:\data" with the
  // preset "x.oru" is returned as "C:\data\x.oru".
  if (request.mode == Mode::Folder) {
    if (!IsFolder(*path)) return "The folder does not exist.";
    *path = JoinPath(*path, request.name);
    return {};
  }
  // "notes" with the default "txt" becomes "notes.txt", while "notes.v2" stays, as any dot in the
  // name counts. This comes first so that the checks below see the final name.
  if (request.mode == Mode::Save && !request.defaultExtension.empty() && NameOf(*path).find('.') == std::string::npos)
    *path += "." + request.defaultExtension;
  const std::string name = NameOf(*path);
  if (name.empty() || IsFolder(*path)) return "The file name is not valid.";
  // Either flag demands an existing folder, also when saving; the file itself is demanded only
  // when opening.
  if ((request.flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolder(FolderOf(*path)))
    return name + "\nPath does not exist.\nPlease verify the correct path was given.";
  const bool exists = IsFile(*path);
  if (request.mode == Mode::Open && (request.flags & OFN_FILEMUSTEXIST) && !exists)
    return name + "\nFile not found.\nPlease verify the correct file name was given.";
  if (exists && (request.flags & OFN_NOREADONLYRETURN) && (Attributes(*path) & FILE_ATTRIBUTE_READONLY))
    return name + "\nThis file exists and is read-only.\nUse a different file name.";
  // Asked last, once nothing else can refuse the file. "declined" is a marker that Interactive
  // compares against, not a text for the user.
  if (exists && request.mode == Mode::Save && (request.flags & OFN_OVERWRITEPROMPT)) {
    const std::string question = *path + " already exists.\nDo you want to replace it?";
    if (MessageBoxA(owner, question.c_str(), request.title.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
      return "declined";
  }
  return {};
}

// `chosen` false with an empty `error` is a plain cancel; a non-empty `error` says why a scripted
// answer was refused.
struct Outcome {
  bool chosen = false;
  std::string path;    // Windows path
  std::string answer;  // for the log
  std::string error;
  int filterIndex = 0;
};

Outcome Scripted(const Request& request, HWND owner) {
  Outcome outcome;
  outcome.filterIndex = request.filterIndex;
  auto answer = automation::NextAnswer();
  outcome.answer = answer.value_or("cancel");
  const std::string wanted = request.mode == Mode::Folder ? "folder:" : "file:";
  // Running out of scripted answers counts as a cancel, without an error.
  if (!answer || *answer == "cancel") return outcome;
  // rfind from position 0 tests the prefix only: "file:C:\x.oru" fits a file dialog, and the part
  // after the colon becomes the path.
  if (answer->rfind(wanted, 0) != 0) {
    std::fprintf(stderr, "savers: answer \"%s\" does not fit a %s dialog; cancelled\n", answer->c_str(),
                 request.mode == Mode::Folder ? "folder" : "file");
    outcome.error = "unmatched answer";
    return outcome;
  }
  auto path = NormalisePath(answer->substr(wanted.size()));
  if (!path) {
    outcome.error = "not a path";
    return outcome;
  }
  // Check may extend the path, so outcome.path is taken from it only afterwards.
  outcome.error = Check(request, &*path, owner);
  if (!outcome.error.empty()) return outcome;
  outcome.chosen = true;
  outcome.path = *path;
  return outcome;
}

Outcome Interactive(const Request& request, HWND owner) {
  Outcome outcome;
  outcome.filterIndex = request.filterIndex;
  host::detail::App();
  QWidget* parent = nullptr;
  if (auto window = host::detail::Find(owner)) parent = window->frame ? window->frame->window() : nullptr;
  FileChooser dialog(parent, request.mode, host::detail::FromAnsi(request.title), request.filters, request.filterIndex,
                     request.folder, request.name);
  // The same dialog object runs again after a refusal, so its folder, typed name and file type are
  // still there for another try.
  for (;;) {
    if (dialog.exec() != QDialog::Accepted) {
      outcome.answer = "cancel";
      return outcome;
    }
    std::string path = dialog.Chosen();
    const std::string error = Check(request, &path, owner);
    if (error.empty()) {
      outcome.chosen = true;
      outcome.path = path;
      outcome.answer = (request.mode == Mode::Folder ? "folder:" : "file:") + path;
      outcome.filterIndex = dialog.FilterIndex();
      return outcome;
    }
    // A declined overwrite was the user's own answer, so the dialog returns without a further
    // message.
    if (error != "declined") MessageBoxA(owner, error.c_str(), request.title.c_str(), MB_OK | MB_ICONWARNING);
  }
}

void Log(const Request& request, const Outcome& outcome) {
  const char* mode = request.mode == Mode::Open ? "open" : request.mode == Mode::Save ? "save" : "folder";
  automation::JsonRecord record("filedialog");
  record.Text("title", request.title)
      .Text("mode", mode)
      .Text("answer", outcome.answer)
      .Text("result", outcome.chosen ? "ok" : "cancel");
  if (outcome.chosen) record.Text("path", outcome.path);
  if (!outcome.error.empty()) record.Text("error", outcome.error);
  automation::LogUi(record);
}

// Puts the chosen path into the caller's record; false (with the error) when it does not fit.
bool Deliver(const Outcome& outcome, const Request& request, OPENFILENAMEA* ofn) {
  const std::string& path = outcome.path;
  // The terminator needs a byte too: a path of 100 characters needs nMaxFile of at least 101.
  if (path.size() + 1 > ofn->nMaxFile) {
    tLastError = FNERR_BUFFERTOOSMALL;
    // The size needed goes into the first two bytes of the buffer, capped at 0xFFFF, and only when
    // the buffer has room for them.
    if (ofn->nMaxFile >= 2) {
      const auto need = static_cast<WORD>(std::min<size_t>(path.size() + 1, 0xFFFF));
      std::memcpy(ofn->lpstrFile, &need, sizeof need);
    }
    return false;
  }
  std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  // "C:\a\x.oru" gives file offset 5 and extension offset 7. A dot in a folder name does not
  // count: "C:\a.b\x" gives 7, and 8 for the extension, which is the terminator.
  const size_t slash = path.find_last_of('\\');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.find_last_of('.');
  ofn->nFileOffset = static_cast<WORD>(nameAt);
  ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= nameAt ? dot + 1 : path.size());
  layer::CopyTruncated(std::string_view(path).substr(nameAt), ofn->lpstrFileTitle, ofn->nMaxFileTitle);
  // Back to the caller's 1-based numbering; without filters the caller's value is left alone.
  if (!request.filters.empty()) ofn->nFilterIndex = static_cast<DWORD>(outcome.filterIndex + 1);
  // Both bits may be set from the caller's input, so they are cleared before the extension is
  // compared, without regard to case.
  ofn->Flags &= ~(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
  if (!request.defaultExtension.empty() && dot != std::string::npos && dot >= nameAt &&
      !EqualsNoCase(path.substr(dot + 1), request.defaultExtension))
    ofn->Flags |= OFN_EXTENSIONDIFFERENT;
  return true;
}

BOOL RunFileDialog(OPENFILENAMEA* ofn, bool save) {
  tLastError = 0;
  if (ofn == nullptr || ofn->lStructSize < sizeof(OPENFILENAMEA)) {
    tLastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
    tLastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  // Refused before AsksForFolder, which would take a missing template for an ordinary file dialog.
  if ((ofn->Flags & OFN_ENABLETEMPLATE) && ofn->lpTemplateName != nullptr &&
      !resources::FindDialog(resources::Name::FromWin(ofn->lpTemplateName))) {
    tLastError = CDERR_FINDRESFAILURE;
    return FALSE;
  }
  Request request;
  request.mode = AsksForFolder(*ofn) ? Mode::Folder : save ? Mode::Save : Mode::Open;
  request.flags = ofn->Flags;
  request.filters = ParseFilters(ofn->lpstrFilter);
  // From 1-based to 0-based: 2 becomes 1, while 0 or a number beyond the list selects the first
  // filter.
  request.filterIndex = ofn->nFilterIndex > 0 && ofn->nFilterIndex <= request.filters.size()
                            ? static_cast<int>(ofn->nFilterIndex) - 1
                            : 0;
  request.title = ofn->lpstrTitle != nullptr ? ofn->lpstrTitle : (save ? "Save As" : "Open");
  if (ofn->lpstrDefExt != nullptr) request.defaultExtension = ofn->lpstrDefExt;
  // strnlen keeps the read inside the caller's buffer even when it holds no terminator.
  const std::string preset(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  request.name = NameOf(preset);
  // A folder in the preset name goes before lpstrInitialDir, and that before the current folder;
  // one with no host form also falls back to the current folder.
  std::string folder = preset.find_first_of("\\/") != std::string::npos ? FolderOf(preset) : std::string();
  if (folder.empty() && ofn->lpstrInitialDir != nullptr && *ofn->lpstrInitialDir != '\0') folder = ofn->lpstrInitialDir;
  if (folder.empty()) folder = CurrentFolder();
  request.folder = NormalisePath(folder).value_or(CurrentFolder());

  const Outcome outcome =
      layer::host::Automated() ? Scripted(request, ofn->hwndOwner) : Interactive(request, ofn->hwndOwner);
  // Logged before delivery, so the record tells what was chosen even if the caller's buffer proves
  // too small.
  Log(request, outcome);
  if (!outcome.chosen || !Deliver(outcome, request, ofn)) return FALSE;
  // Works for folder dialogs too: Check has joined a name or at least a backslash to the folder,
  // so FolderOf gives back the folder chosen.
  if (!(ofn->Flags & OFN_NOCHANGEDIR)) SetCurrentDirectoryA(FolderOf(outcome.path).c_str());
  return TRUE;
}

}  // namespace
}  // namespace layer::ui

BOOL GetOpenFileNameA(LPOPENFILENAMEA lpofn) { return layer::ui::RunFileDialog(lpofn, false); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA lpofn) { return layer::ui::RunFileDialog(lpofn, true); }
DWORD CommDlgExtendedError() { return layer::ui::tLastError; }
