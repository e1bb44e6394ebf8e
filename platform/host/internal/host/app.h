#pragma once
// The toolkit behind the windows: one application object, created on first need.

#include <QSize>
#include <QString>
#include <string>
#include <string_view>

class QApplication;

namespace layer::host::detail {

// The application, created on first use on the calling thread. Without a display (no DISPLAY
// or WAYLAND_DISPLAY) the offscreen platform is chosen.
QApplication& App();
bool HaveApp();
// True on the thread that runs the application's events.
bool OnGuiThread();
// The offscreen platform, or no real screen.
bool Headless();
// SAVERS_SCREEN, else the primary screen, else 1024x768.
QSize ScreenSize();
int RefreshRate();

// The programs' texts are Windows-1252; bytes are taken as Latin-1 both ways.
QString FromAnsi(std::string_view text);
std::string ToAnsi(const QString& text);

}  // namespace layer::host::detail
