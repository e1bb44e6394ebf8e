/*
 * Turns launches of Notepad and of the display applet of Control Panel into commands for the Linux
 * desktop. InstallShellMapping registers MapShellCommand, which has three kinds of answer: nullopt
 * for a program it does not map, an empty vector for a mapped one with nothing to run, and
 * otherwise the words of the command to start.
 */
#include "layer/shell_mapping.h"

#include <optional>
#include <sstream>

#include "environment.h"
#include "launch.h"
#include "layer/automation.h"
#include "layer/paths.h"
#include "layer/process.h"

namespace layer::sys {
namespace {

// The program's file name without its folder, lower case.
std::string BaseName(const std::string& program) {
  // Either kind of slash ends the folder: "C:\WINDOWS\NOTEPAD.EXE" gives "notepad.exe".
  const auto slash = program.find_last_of("\\/");
  return LowerAscii(slash == std::string::npos ? program : program.substr(slash + 1));
}

// Joins the arguments after the program with single spaces, so an unquoted "My Notes.txt" that
// arrived as two words is one file name again. With no arguments it is empty.
std::string Tail(const std::vector<std::string>& args) {
  std::string tail;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (i > 1) tail += ' ';
    tail += args[i];
  }
  return tail;
}

// Splits at whitespace and knows no quotes, so a $VISUAL of "vim -g" becomes two words.
std::vector<std::string> SplitWords(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The desktop's text editor on a file: xdg-open, else $VISUAL; nothing when neither exists.
std::vector<std::string> Editor(const std::string& windowsFile) {
  // Without a file, or when HostPath finds no host path, xdg-open is passed over and $VISUAL
  // starts with no file argument.
  const auto file = windowsFile.empty() ? std::nullopt : HostPath(windowsFile);
  if (file && FindOnPath("xdg-open")) return {"xdg-open", file->string()};
  if (auto visual = automation::Var("VISUAL")) {
    auto command = SplitWords(*visual);
    if (!command.empty() && FindOnPath(command[0])) {
      if (file) command.push_back(file->string());
      return command;
    }
  }
  return {};
}

// The first display settings tool of the known desktops that is installed.
std::vector<std::string> DisplaySettings() {
  const std::vector<std::vector<std::string>> tools = {
      {"gnome-control-center", "display"},
      {"systemsettings", "kcm_kscreen"},
      {"systemsettings5", "kcm_kscreen"},
      {"kcmshell5", "kcm_kscreen"},
      {"xfce4-display-settings"},
      {"cinnamon-settings", "display"},
      {"mate-display-properties"},
      {"lxqt-config-monitor"},
      {"arandr"},
      {"lxrandr"},
  };
  for (const auto& tool : tools)
    if (FindOnPath(tool[0])) return tool;
  return {};
}

bool IsDisplayApplet(const std::vector<std::string>& args) {
  if (args.size() < 2) return false;
  std::string applet = LowerAscii(args[1]);
  // Drops the page numbers after the applet name: "desk.cpl,,3" becomes "desk.cpl".
  if (const auto comma = applet.find(','); comma != std::string::npos) applet.resize(comma);
  return applet == "desktop" || applet == "desk.cpl";
}

}  // namespace

std::optional<std::vector<std::string>> MapShellCommand(const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  const std::string program = BaseName(args[0]);
  const bool notepad = program == "notepad.exe" || program == "notepad";
  const bool display = (program == "control.exe" || program == "control") && IsDisplayApplet(args);
  if (!notepad && !display) return std::nullopt;
  // Comes before the tools are looked up, so the log does not depend on what is installed. It
  // holds the original command, and the empty vector leaves nothing to run.
  if (Automated()) {
    automation::LogUi(automation::JsonRecord("start").Text("command", JoinCommandLine(args)));
    return std::vector<std::string>{};
  }
  return notepad ? Editor(Tail(args)) : DisplaySettings();
}

void InstallShellMapping() { SetCommandMapper(MapShellCommand); }

}  // namespace layer::sys
