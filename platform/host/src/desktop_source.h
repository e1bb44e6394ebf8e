#pragma once
// The desktop picture under a screen-saver daemon. The daemon blanks the screen before it starts
// the saver, so the screen itself shows nothing to take; its helper xscreensaver-getimage hands
// over the snapshot the daemon took before (or what the user chose instead of the desktop).

#include <QImage>
#include <cstdint>

namespace layer::host::detail {

// The saver runs in the daemon's window `window`: the desktop picture is asked of the helper.
void UseDaemonSnapshot(std::uint64_t window);

// The helper's picture of the desktop, or a null image when the saver is not in a daemon's
// window, the helper is not installed or it fails.
QImage DaemonSnapshot();

}  // namespace layer::host::detail
