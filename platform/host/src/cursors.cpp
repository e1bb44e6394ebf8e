// Cursors and icons: system shapes and the programs' .cur/.ico/.png resources.

#include "host/cursors.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "host/app.h"
#include "host/widget.h"
#include "host/window.h"
#include "layer/resources.h"

namespace layer::host::detail {

namespace {

// The two coordinates packed into one word, which every compiler loads and stores lock-free.
std::atomic<std::uint64_t> gLastCursor{0};

// Only GetCursorPos calls this, so the saved point is the result of that function's last
// successful call.
void RememberCursorPos(POINT p) {
  // x goes into the high half and y into the low half. The cast to an unsigned 32-bit value keeps
  // a negative y from spreading its sign over x: (-1, 5) is stored as 0xFFFFFFFF00000005 and (5,
  // -1) as 0x00000005FFFFFFFF.
  gLastCursor.store((std::uint64_t{static_cast<std::uint32_t>(p.x)} << 32) | static_cast<std::uint32_t>(p.y),
                    std::memory_order_relaxed);
}

}  // namespace

// May be called from any thread, as it touches nothing but the atomic word. It gives (0, 0) until
// a position has been remembered.
POINT LastCursorPos() {
  const std::uint64_t packed = gLastCursor.load(std::memory_order_relaxed);
  return POINT{static_cast<LONG>(packed >> 32), static_cast<LONG>(packed & 0xFFFFFFFFu)};
}

namespace {

// System cursors stay a shape number until shown, so that naming one (a window class's
// cursor) needs no application yet.
struct Shape {
  Qt::CursorShape shape = Qt::ArrowCursor;
  // Both stay empty for system shapes and are filled together for loaded resources.
  std::optional<QCursor> cursor;
  std::optional<QIcon> icon;
  QCursor Cursor() const { return cursor ? *cursor : QCursor(shape); }
};

// `all` owns the shapes, while the two maps only point into it. Nothing is ever removed, so a
// handle, which is just a Shape's address, stays valid until the process ends. `lock` guards all
// three.
struct Shapes {
  std::mutex lock;
  std::vector<std::unique_ptr<Shape>> all;
  std::map<unsigned, Shape*> system;
  std::map<std::string, Shape*> loaded;  // by kind and resource name
};

Shapes& TheShapes() {
  // Never deleted, so handles still work during static destruction and no pixmap is destroyed
  // after the toolkit has gone.
  static auto* shapes = new Shapes;
  return *shapes;
}

std::atomic<HCURSOR> gCurrent = nullptr;
// Tells a null gCurrent that was never set (windows keep their default cursor) from one given to
// SetCursor (the cursor is hidden).
std::atomic<bool> gCurrentSet = false;
std::atomic<int> gShowCount = 0;

Qt::CursorShape SystemShape(unsigned id) {
  switch (id) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
  }
}

// The caller holds shapes.lock. Each Shape has its own allocation, so the returned address
// survives growth of the vector.
Shape* Remember(Shapes& shapes, Shape shape) {
  shapes.all.push_back(std::make_unique<Shape>(std::move(shape)));
  return shapes.all.back().get();
}

// Reads an .ico, .cur or .png file. A .cur file is read as an .ico (the same layout with
// type 2) and gives its hot spot.
QImage Decode(std::span<const std::uint8_t> data, int* hotX, int* hotY) {
  std::vector<std::uint8_t> bytes(data.begin(), data.end());
  const char* format = nullptr;
  // 22 bytes are the 6-byte file header and one 16-byte directory entry, so the bytes up to 13
  // used below exist.
  if (bytes.size() >= 22 && bytes[0] == 0 && bytes[1] == 0 && (bytes[2] == 1 || bytes[2] == 2) && bytes[3] == 0) {
    if (bytes[2] == 2) {
      *hotX = bytes[10] | (bytes[11] << 8);
      *hotY = bytes[12] | (bytes[13] << 8);
      bytes[2] = 1;
      // In a .cur entry these four bytes held the hot spot, already read above. An icon decoder
      // would take them for the number of planes and the bit count.
      bytes[10] = 1;  // planes
      bytes[11] = 0;
      bytes[12] = 0;  // bit count: taken from the image
      bytes[13] = 0;
    }
    format = "ICO";
  }
  // With no format named, the toolkit recognises the type from the data itself, as for a .png.
  // Data it can't read leaves the image null.
  QImage image;
  image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), format);
  return image;
}

// Looks in the cache, then reads and decodes without the lock, and takes the lock again to store
// the result. Two threads may therefore load the same name at once; the later one takes the map
// entry, and both handles stay valid. A failure is not cached, so the next call tries again.
Shape* LoadShape(bool cursor, LPCSTR name) {
  const resources::Name key = resources::Name::FromWin(name);
  // The first letter keeps cursors and icons apart: number 5 is "c5" as a cursor and "i5" as an
  // icon.
  const std::string id = std::string(cursor ? "c" : "i") + (key.IsNumber() ? std::to_string(key.Number()) : key.Text());
  auto& shapes = TheShapes();
  {
    std::lock_guard guard(shapes.lock);
    if (auto it = shapes.loaded.find(id); it != shapes.loaded.end()) return it->second;
  }
  auto data = resources::FindData(resources::Name(cursor ? 1u : 3u), key);
  if (data.empty()) return nullptr;
  int hotX = 0, hotY = 0;
  if (cursor) {
    // Cursor data starts with the hot spot as two 32-bit integers, followed by the image file.
    if (data.size() < 8) return nullptr;
    std::int32_t hot[2];
    std::memcpy(hot, data.data(), sizeof hot);
    // This is the hot spot for image files without one; Decode overwrites it when the file is a
    // .cur.
    hotX = hot[0];
    hotY = hot[1];
    data = data.subspan(8);
  }
  // Must come before the QPixmap, which can't be built without the toolkit's application object.
  App();
  const QImage image = Decode(data, &hotX, &hotY);
  if (image.isNull()) return nullptr;
  const QPixmap pixmap = QPixmap::fromImage(image);
  std::lock_guard guard(shapes.lock);
  Shape* shape = Remember(shapes, Shape{Qt::BitmapCursor, QCursor(pixmap, hotX, hotY), QIcon(pixmap)});
  shapes.loaded[id] = shape;
  return shape;
}

// The same number gives the same handle each time, so handles can be compared. Numbers that
// SystemShape doesn't list become arrows.
Shape* SystemCursor(unsigned id) {
  auto& shapes = TheShapes();
  std::lock_guard guard(shapes.lock);
  auto it = shapes.system.find(id);
  if (it != shapes.system.end()) return it->second;
  Shape* shape = Remember(shapes, Shape{SystemShape(id), std::nullopt, std::nullopt});
  shapes.system[id] = shape;
  return shape;
}

// Compares addresses without reading through `handle`, so it can be asked about any value before a
// cast to Shape. It takes the lock, which is not recursive: callers must not hold it.
bool Known(const void* handle) {
  auto& shapes = TheShapes();
  std::lock_guard guard(shapes.lock);
  for (auto& shape : shapes.all)
    if (shape.get() == handle) return true;
  return false;
}

}  // namespace

QIcon IconOf(HICON icon) {
  if (icon == nullptr || !Known(icon)) return {};
  const Shape* shape = reinterpret_cast<Shape*>(icon);
  return shape->icon ? *shape->icon : QIcon();
}

// Off the GUI thread the call is queued to it. The state is read when the queued call runs, so
// late calls apply the newest cursor rather than an old one.
void ApplyCursor() {
  if (!OnGuiThread()) {
    if (HaveApp())
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [] { ApplyCursor(); }, Qt::QueuedConnection);
    return;
  }
  HCURSOR current = gCurrent;
  const bool hidden = gShowCount < 0 || (gCurrentSet && current == nullptr);
  for (const auto& window : AllWindows()) {
    if (!window->client) continue;
    if (hidden)
      window->client->setCursor(Qt::BlankCursor);
    else if (current != nullptr && Known(current))
      window->client->setCursor(reinterpret_cast<Shape*>(current)->Cursor());
    else
      window->client->unsetCursor();
    window->client->CursorChanged();
  }
}

}  // namespace layer::host::detail

using namespace layer::host::detail;

// With an instance the program's own resource comes first; system numbers are the fallback. A text
// name that isn't found gives null.
HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  if (lpCursorName == nullptr) return nullptr;
  if (hInstance != nullptr) {
    if (Shape* shape = LoadShape(true, lpCursorName)) return reinterpret_cast<HCURSOR>(shape);
  }
  if (!IS_INTRESOURCE(lpCursorName)) return nullptr;
  const auto id = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(lpCursorName));
  if (id < 32512 || id > 32650) return nullptr;
  return reinterpret_cast<HCURSOR>(SystemCursor(id));
}

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
  if (lpIconName == nullptr) return nullptr;
  if (Shape* shape = LoadShape(false, lpIconName)) return reinterpret_cast<HICON>(shape);
  if (hInstance == nullptr && IS_INTRESOURCE(lpIconName)) {
    auto& shapes = TheShapes();
    std::lock_guard guard(shapes.lock);
    // Icons share the `system` map with cursors. Integer names are below 0x10000, so the offset
    // keeps them apart: 32512 (0x7F00) becomes 0x17F00.
    const unsigned id = 0x10000u + static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(lpIconName));
    auto it = shapes.system.find(id);
    if (it != shapes.system.end()) return reinterpret_cast<HICON>(it->second);
    // An icon shape without a picture: the handle is not null, but IconOf returns an empty QIcon
    // for it.
    Shape* shape = Remember(shapes, Shape{});
    shapes.system[id] = shape;
    return reinterpret_cast<HICON>(shape);
  }
  return nullptr;
}

HCURSOR SetCursor(HCURSOR hCursor) {
  HCURSOR previous = gCurrent.exchange(hCursor);
  gCurrentSet = true;
  if (previous != hCursor) ApplyCursor();
  return previous;
}

int ShowCursor(BOOL bShow) {
  const int count = bShow ? ++gShowCount : --gShowCount;
  // Visibility changes only between 0 and -1. Hiding twice from 0 gives -1 and then -2, and the
  // second step needs no update.
  if (count == 0 || count == -1) ApplyCursor();
  return count;
}

// The shape stays, because later loads of the same name return the same cached handle.
BOOL DestroyCursor(HCURSOR) { return TRUE; }
BOOL DestroyIcon(HICON) { return TRUE; }

BOOL GetCursorPos(LPPOINT lpPoint) {
  if (lpPoint == nullptr) return FALSE;
  // Off the GUI thread or without a screen the call still succeeds, with (0, 0).
  QPoint p = OnGuiThread() && !Headless() ? QCursor::pos() : QPoint(0, 0);
  lpPoint->x = p.x();
  lpPoint->y = p.y();
  layer::host::detail::RememberCursorPos(*lpPoint);
  return TRUE;
}
