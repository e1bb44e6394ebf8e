#pragma once
// Where the desktop picture comes from besides the toolkit's grab of the screen. Under a
// screen-saver daemon: the daemon blanks the screen before it starts the saver, so the screen
// itself shows nothing to take; its helper xscreensaver-getimage hands over the snapshot the
// daemon took before (or what the user chose instead of the desktop). On Wayland: no client may
// read the screen, but wlroots compositors (sway and others) offer their screen copy, which grim
// uses.

#include <QImage>
#include <cstdint>

namespace layer::host::detail {

// The saver runs in the daemon's window `window`: the desktop picture is asked of the helper.
void UseDaemonSnapshot(std::uint64_t window);

// The helper's picture of the desktop, or a null image when the saver is not in a daemon's
// window, the helper is not installed or it fails.
QImage DaemonSnapshot();

// On Wayland, the primary output as the compositor's screen copy gives it through grim; a null
// image elsewhere, or when grim is not installed, the compositor offers no screen copy or it fails.
QImage CompositorSnapshot();

}  // namespace layer::host::detail
