#!/usr/bin/env bash
# scripts/install into a temporary prefix: every desktop entry validates, an ".ORU" file is
# "application/oruma" opened by the saver's entry and an ".AVD" file the catalogue type opened
# by AVDVIEW, and the savers' screen-saver entries start them as the MATE and Xfce screen savers
# allow (through links in the engine folder, when it can be written); scripts/uninstall then
# leaves the prefix and the engine folder exactly as they were, also when the prefix had
# databases and files of its own.
#   install_test.sh BUILD_DIR
source "$(dirname "$0")/script_test.sh" "$1"

default_for() { gio mime "$1" 2>/dev/null | sed -n 's/^Default application for .*: //p'; }

listing() { (cd "$1" && find . -printf '%y %p %s\n' | LC_ALL=C sort; cat share/mime/mime.cache 2>/dev/null | md5sum); }

# check_prefix PREFIX ENGINE_FOLDER [links]: "links" when the install can put links there.
check_prefix() {
  local prefix=$1 engine=$2 links=${3:-}
  local before=$work/before.txt engine_before=$work/engine-before.txt
  listing "$prefix" >"$before"
  listing "$engine" >"$engine_before" 2>/dev/null
  if ! SAVERS_ENGINE_DIR=$engine BUILD_DIR=$build SAVERS_INSTALL_NO_BUILD=1 "$source_dir/scripts/install" "$prefix" \
    >"$work/install.out"; then
    fail "scripts/install $prefix"
    return
  fi
  for program in Oruma.SCR Quor30.scr ZoikSaver AVDVIEW SoundLink Skedo.EXE; do
    [[ -x $prefix/bin/$program ]] || fail "$program is not installed"
  done
  # XScreenSaver's settings find a description by the program's file name in lower case.
  for program in Oruma.SCR Quor30.scr ZoikSaver; do
    local xml=$prefix/share/xscreensaver/config/${program,,}.xml
    grep -q "<screensaver name=\"$program\"" "$xml" && grep -q '<command arg="-root"/>' "$xml" || fail "$xml"
  done
  local entries=("$prefix"/share/applications/savers-*.desktop "$prefix"/share/applications/screensavers/savers-*.desktop)
  # Under ~/.local the folder of the install's notes is the programs' root: private.
  [[ $(stat -c %a "$prefix/share/savers") == 700 ]] || fail "$prefix/share/savers is $(stat -c %a "$prefix/share/savers")"
  [[ ${#entries[@]} -eq 7 ]] || fail "expected 7 desktop entries, found ${#entries[@]}"
  for entry in "${entries[@]}"; do
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $entry: $out"
    [[ -n $links && $entry == */screensavers/* ]] && continue
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    # The program quoted, so that a prefix with a blank names it whole.
    [[ $exec_line == "\"$prefix/bin/"* ]] || fail "$entry starts $exec_line"
  done
  for saver in "$prefix"/share/applications/screensavers/*.desktop; do
    grep -qx 'Categories=Screensaver;' "$saver" || fail "$saver is not a screen saver entry"
    grep -q '^Exec=.* -root$' "$saver" || fail "$saver is not started with -root"
    # The MATE screen saver lists no entry hidden from menus.
    grep -q '^NoDisplay=true' "$saver" && fail "$saver is hidden"
    if [[ -n $links ]]; then
      # ... and runs a program only when its folder is an engine folder.
      local program tryexec
      program=$(sed -n 's/^Exec=\([^ ]*\) -root$/\1/p' "$saver")
      tryexec=$(sed -n 's/^TryExec=//p' "$saver")
      [[ $(dirname "$program") == "$engine" && $tryexec == "$program" ]] || fail "$saver runs $program ($tryexec)"
      [[ -x $program && $(readlink -f "$program") == "$prefix"/bin/* ]] || fail "$program leads nowhere in the prefix"
    fi
  done
  if [[ -z $links ]]; then
    grep -q "could not write: run it as root" "$work/install.out" || fail "no word on the engine folder: $(cat "$work/install.out")"
  fi

  touch "$work/Party.ORU" "$work/Shelf.avd"
  export XDG_DATA_HOME=$prefix/share XDG_DATA_DIRS=/usr/share XDG_CONFIG_HOME=$work/config
  [[ $(xdg-mime query filetype "$work/Party.ORU") == application/oruma ]] ||
    fail "Party.ORU is $(xdg-mime query filetype "$work/Party.ORU")"
  # The desktop's own lookup (GLib): xdg-mime's cannot read a data folder with a blank.
  [[ $(default_for application/oruma) == savers-oruma-open.desktop ]] ||
    fail "application/oruma opens with '$(default_for application/oruma)'"
  [[ $(xdg-mime query filetype "$work/Shelf.avd") == application/x-aurvox-catalogue ]] ||
    fail "Shelf.avd is $(xdg-mime query filetype "$work/Shelf.avd")"
  [[ $(default_for application/x-aurvox-catalogue) == savers-avdview.desktop ]] ||
    fail "application/x-aurvox-catalogue opens with '$(default_for application/x-aurvox-catalogue)'"
  unset XDG_DATA_HOME XDG_DATA_DIRS XDG_CONFIG_HOME

  BUILD_DIR=$build SAVERS_INSTALL_NO_BUILD=1 "$source_dir/scripts/install" "$prefix" >/dev/null 2>&1 &&
    fail "a second install over the first"
  "$source_dir/scripts/uninstall" "$prefix" >/dev/null || fail "scripts/uninstall $prefix"
  diff <(listing "$prefix") "$before" >"$work/diff.txt" || fail "uninstall left $prefix changed: $(cat "$work/diff.txt")"
  diff <(listing "$engine" 2>/dev/null) "$engine_before" >"$work/diff.txt" ||
    fail "uninstall left $engine changed: $(cat "$work/diff.txt")"
  "$source_dir/scripts/uninstall" "$prefix" >/dev/null 2>&1 && fail "uninstall of nothing"
}

# An empty prefix with an engine folder to make, and one with a blank in its path whose engine
# folder cannot be made.
mkdir -p "$work/empty" "$work/with blank"
check_prefix "$work/empty" "$work/libexec/xscreensaver" links
check_prefix "$work/with blank" /proc/savers-engine

# A prefix in use: programs, entries and a file type of others, with their databases.
used=$work/used
mkdir -p "$used/bin" "$used/share/applications" "$used/share/mime/packages" "$used/share/icons/hicolor"
echo '#!/bin/sh' >"$used/bin/other-tool"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other-tool %%f\nMimeType=text/x-other;\n' \
  >"$used/share/applications/other.desktop"
cat >"$used/share/mime/packages/other.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="text/x-other"><comment>Other</comment><glob pattern="*.other"/></mime-type>
</mime-info>
XML
update-mime-database "$used/share/mime"
update-desktop-database "$used/share/applications"
# ... and an engine folder of other hacks, one of them with a name of ours: no links at all.
mkdir -p "$work/hacks"
echo '#!/bin/sh' >"$work/hacks/other-hack"
check_prefix "$used" "$work/hacks" links
ln -s /bin/true "$work/hacks/savers-quor30"
check_prefix "$used" "$work/hacks"

# --autostart: SoundLink's entry in the user's autostart folder, minimised; uninstall takes it away.
mkdir -p "$work/auto"
autostart=$work/config/autostart/savers-soundlink.desktop
SAVERS_ENGINE_DIR=/proc/savers-engine XDG_CONFIG_HOME=$work/config BUILD_DIR=$build SAVERS_INSTALL_NO_BUILD=1 \
  "$source_dir/scripts/install" --autostart \
  "$work/auto" >/dev/null || fail "scripts/install --autostart"
out=$(desktop-file-validate "$autostart" 2>&1) || fail "desktop-file-validate $autostart: $out"
grep -qx "Exec=\"$work/auto/bin/SoundLink\" /PPLAY" "$autostart" || fail "autostart entry: $(cat "$autostart")"
"$source_dir/scripts/uninstall" "$work/auto" >/dev/null || fail "scripts/uninstall $work/auto"
[[ ! -e $autostart ]] || fail "uninstall left $autostart"

finish
