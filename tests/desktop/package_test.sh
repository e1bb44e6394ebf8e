#!/usr/bin/env bash
# scripts/package from the build: the package holds every file under /usr where the daemons and
# desktops look (the savers linked into XScreenSaver's hack folder for the MATE screen saver),
# its entries validate, and installed into a root of its own with dpkg it runs and then removes
# without a trace.
#   package_test.sh BUILD_DIR
source "$(dirname "$0")/script_test.sh" "$1"

if ! deb=$(SAVERS_PACKAGE_DIR=$work/out SAVERS_PACKAGE_NO_BUILD=1 BUILD_DIR=$build "$source_dir/scripts/package" 2>&1 | tail -1) ||
  [[ ! -f $deb ]]; then
  echo "FAIL: scripts/package: $deb"
  exit 1
fi
dpkg-deb -f "$deb" Package Version Depends >"$work/fields" || fail "dpkg-deb -f"
grep -q '^Depends: .*libqt6widgets6' "$work/fields" || fail "no library dependencies: $(cat "$work/fields")"

contents=$work/contents
dpkg-deb -c "$deb" | awk '{print $6, $7, $8}' | sed -e 's|^\./|/|' -e 's/ *$//' >"$contents"
for file in /usr/bin/Oruma.SCR /usr/bin/Quor30.scr /usr/bin/ZoikSaver /usr/bin/AVDVIEW /usr/bin/SoundLink \
  /usr/bin/Skedo.EXE /usr/share/xscreensaver/config/oruma.scr.xml /usr/share/xscreensaver/config/quor30.scr.xml \
  /usr/share/xscreensaver/config/zoiksaver.xml /usr/share/mime/packages/savers.xml \
  /usr/share/applications/screensavers/savers-oruma.desktop /usr/share/icons/hicolor/scalable/apps/savers-oruma.svg; do
  grep -q "^$file\$" "$contents" || fail "$file is not in the package"
done
for pair in savers-oruma:Oruma.SCR savers-quor30:Quor30.scr savers-zoiksaver:ZoikSaver; do
  grep -qx "/usr/libexec/xscreensaver/${pair%%:*} -> /usr/bin/${pair#*:}" "$contents" ||
    fail "no link ${pair%%:*} in the engine folder"
done
grep -v '^/usr/' "$contents" | grep -q . && fail "files outside /usr: $(grep -v '^/usr/' "$contents")"

dpkg-deb -x "$deb" "$work/unpacked"
for entry in "$work"/unpacked/usr/share/applications/*.desktop "$work"/unpacked/usr/share/applications/screensavers/*.desktop; do
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $entry: $out"
done
for saver in "$work"/unpacked/usr/share/applications/screensavers/*.desktop; do
  name=$(basename "$saver" .desktop)
  grep -qx "Exec=/usr/libexec/xscreensaver/$name -root" "$saver" || fail "$saver: $(grep '^Exec=' "$saver")"
  grep -qx "TryExec=/usr/libexec/xscreensaver/$name" "$saver" || fail "$saver: $(grep '^TryExec=' "$saver")"
done

# Installed and removed with dpkg in a root of its own (the libraries come from this machine).
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 ||
  fail "dpkg -i: $(cat "$work/dpkg.log")"
[[ $(readlink "$root/usr/libexec/xscreensaver/savers-quor30") == /usr/bin/Quor30.scr ]] || fail "the link is not installed"
for program in Oruma.SCR Quor30.scr ZoikSaver; do
  "$root/usr/bin/$program" --help >/dev/null 2>&1 || fail "$program --help from the package"
done
dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless -P savers >>"$work/dpkg.log" 2>&1 ||
  fail "dpkg -P: $(cat "$work/dpkg.log")"
left=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o -print | grep -vx -e . -e ./var -e ./var/lib)
[[ -z $left ]] || fail "removing the package left: $left"

finish
