// SAVERS_CAPTURE on Windows: a top-level window's last frame written as a PNG file when it
// closes, through the system's own image encoder (GDI+).

#define SAVERS_WIN32_BACKEND
#include "capture.h"

#include <string>

#include "layer/automation.h"
#include "win/gdi.h"
// After windows.h, which they need; GDI+ also needs the COM declarations WIN32_LEAN_AND_MEAN
// leaves out, and min and max.
// clang-format off
#include <objidl.h>
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>
// clang-format on

namespace layer::win32 {
namespace {

// The PNG encoder's class id.
constexpr CLSID kPngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

std::wstring Wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), n);
  wide.resize(wide.size() - 1);
  return wide;
}

}  // namespace

void CaptureOnClose(HWND window) {
  const auto path = automation::Var("SAVERS_CAPTURE");
  if (!path || !IsWindowVisible(window)) return;
  RECT client{};
  GetClientRect(window, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
  ReleaseDC(window, screen);

  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
    {
      Gdiplus::Bitmap picture(bitmap, nullptr);
      // Written beside the target and moved into place, so a reader never sees half a file.
      const std::string temporary = *path + ".~capture";
      if (picture.Save(Wide(temporary).c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok)
        MoveFileExA(temporary.c_str(), path->c_str(), MOVEFILE_REPLACE_EXISTING);
      else
        DeleteFileA(temporary.c_str());
    }
    Gdiplus::GdiplusShutdown(token);
  }
  DeleteObject(bitmap);
}

}  // namespace layer::win32
