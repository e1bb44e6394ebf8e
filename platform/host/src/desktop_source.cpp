/*
 * Gets a picture of the desktop from a child process and returns a null image on failure, so that
 * the caller can try another source. In a daemon's window, whose id must be stored first, the
 * helper paints on an X pixmap that is then read back and converted pixel by pixel. On Wayland,
 * grim writes a PPM picture into a pipe that is read until it ends. Both children have a deadline,
 * after which they are killed and reaped.
 */
#include "desktop_source.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

// Xlib last: its macros (None, Bool, Status) would clash with the toolkit's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace layer::host::detail {
namespace {

// Zero means that no daemon window was given, and DaemonSnapshot then returns at once.
std::uint64_t gDaemonWindow = 0;

// Tried in this order; the first one that may be executed is used.
constexpr const char* kHelperPlaces[] = {
    "/usr/libexec/xscreensaver/xscreensaver-getimage",
    "/usr/lib/xscreensaver/xscreensaver-getimage",
};
// The helper reads a picture file or grabs the screen; it never takes long unless it hangs.
constexpr auto kHelperTimeout = std::chrono::seconds(15);

const char* FindHelper() {
  for (const char* place : kHelperPlaces)
    if (access(place, X_OK) == 0) return place;
  return nullptr;
}

// Runs the helper to paint on `pixmap`; true when it ended well in time.
bool RunHelper(const char* helper, unsigned long window, unsigned long pixmap) {
  char windowId[32], pixmapId[32];
  std::snprintf(windowId, sizeof windowId, "0x%lx", window);
  std::snprintf(pixmapId, sizeof pixmapId, "0x%lx", pixmap);
  char* argv[] = {const_cast<char*>(helper), windowId, pixmapId, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Only input and output are redirected. The helper's error messages still reach our stderr.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, helper, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself. No child exists here, so there is nothing to wait
  // for.
  if (rc != 0) return false;
  const auto end = std::chrono::steady_clock::now() + kHelperTimeout;
  int status = 0;
  for (;;) {
    // Asks without blocking, so that the deadline below is checked about every 10 ms.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return false;
    if (std::chrono::steady_clock::now() >= end) {
      kill(pid, SIGKILL);
      // Reaps the killed child, which would otherwise remain as a zombie.
      waitpid(pid, &status, 0);
      std::fprintf(stderr, "savers: %s did not answer; the desktop is taken from the screen\n", helper);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A helper ended by a signal counts as failed, like one with a non-zero exit code.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A request that fails (a window gone meanwhile) is an answer, not the end of the program.
int IgnoreErrors(::Display*, XErrorEvent*) { return 0; }

// The channel of `pixel` under `mask`, scaled to 0..255.
unsigned Channel(unsigned long pixel, unsigned long mask) {
  // A zero mask has no lowest set bit, and the search below would never end.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  // The largest value the channel can hold. For mask 0xF800 the shift is 11 and the top 31, so a
  // raw 31 becomes 255 and a raw 16 becomes 16 * 255 / 31 = 131.
  const unsigned long top = mask >> shift;
  return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / top);
}

QImage ToImage(XImage* image, const Visual* visual) {
  QImage out(image->width, image->height, QImage::Format_RGB32);
  for (int y = 0; y < image->height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < image->width; ++x) {
      // XGetPixel deals with the image's depth and byte order, so only the colour masks matter
      // here.
      const unsigned long p = XGetPixel(image, x, y);
      row[x] = qRgb(static_cast<int>(Channel(p, visual->red_mask)), static_cast<int>(Channel(p, visual->green_mask)),
                    static_cast<int>(Channel(p, visual->blue_mask)));
    }
  }
  return out;
}

}  // namespace

void UseDaemonSnapshot(std::uint64_t window) { gDaemonWindow = window; }

QImage DaemonSnapshot() {
  if (gDaemonWindow == 0) return {};
  const char* helper = FindHelper();
  if (helper == nullptr) return {};
  ::Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return {};
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  QImage result;
  // The handler belongs to the whole process and Xlib's default one exits the program, so it is
  // replaced for these requests only and then put back.
  auto* const previous = XSetErrorHandler(IgnoreErrors);
  // Only here do the visual's masks split a pixel directly into red, green and blue, as Channel
  // expects.
  if (visual->c_class == TrueColor) {
    const auto width = static_cast<unsigned>(DisplayWidth(display, screen));
    const auto height = static_cast<unsigned>(DisplayHeight(display, screen));
    const Pixmap pixmap = XCreatePixmap(display, RootWindow(display, screen), width, height,
                                        static_cast<unsigned>(DefaultDepth(display, screen)));
    // The helper uses a connection of its own. The pixmap must exist on the server before it
    // starts, not just wait in our output buffer.
    XSync(display, False);
    if (RunHelper(helper, static_cast<unsigned long>(gDaemonWindow), pixmap)) {
      if (XImage* image = XGetImage(display, pixmap, 0, 0, width, height, AllPlanes, ZPixmap)) {
        result = ToImage(image, visual);
        XDestroyImage(image);
      }
    }
    XFreePixmap(display, pixmap);
    // Brings in late errors while IgnoreErrors is still installed.
    XSync(display, False);
  }
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return result;
}

QImage CompositorSnapshot() {
  if (QGuiApplication::platformName() != QLatin1String("wayland")) return {};
  const QString grim = QStandardPaths::findExecutable(QStringLiteral("grim"));
  if (grim.isEmpty()) return {};
  QStringList args{QStringLiteral("-t"), QStringLiteral("ppm")};
  if (QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr && !screen->name().isEmpty())
    args << QStringLiteral("-o") << screen->name();
  args << QStringLiteral("-");
  // Started with posix_spawn rather than the toolkit's process class, whose fork is more than
  // a threaded program should do (the thread sanitizer stops such a child).
  const std::string program = grim.toStdString();
  std::vector<std::string> words{program};
  for (const QString& a : args) words.push_back(a.toStdString());
  std::vector<char*> argv;
  // These pointers lead into `words`, which must not change or go away before the spawn.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int out[2];
  // Close-on-exec keeps both ends out of child programs. The copy made on descriptor 1 below
  // doesn't inherit the flag, so grim keeps its output.
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While we held the write end open, the read loop would never see the end of the data.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return {};
  }
  // It copies one output: it never takes long unless the compositor does not answer.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  QByteArray picture;
  bool finished = false;
  while (!finished && std::chrono::steady_clock::now() < end) {
    pollfd ready{out[0], POLLIN, 0};
    // Waits at most 100 ms, so the deadline is checked again even when nothing arrives. An
    // interrupted poll just goes round once more.
    if (poll(&ready, 1, 100) <= 0) continue;
    char chunk[65536];
    const ssize_t n = read(out[0], chunk, sizeof chunk);
    if (n > 0)
      picture.append(chunk, static_cast<qsizetype>(n));
    else if (n == 0 || errno != EINTR)
      finished = true;
  }
  close(out[0]);
  if (!finished) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!finished) {
    std::fprintf(stderr, "savers: grim did not answer; the desktop is a generated picture\n");
    return {};
  }
  // Checked before decoding, so output from a failed run is not taken for a picture.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  QImage image;
  if (!image.loadFromData(picture, "PPM")) return {};
  return image;
}

}  // namespace layer::host::detail
