// Sequences of drawing calls with arbitrary arguments on small surfaces of every kind: the
// palette display, an 8-bit and a 32-bit bitmap, a mask and a DC without a bitmap. Null,
// deleted and made-up handles, extreme coordinates, sizes and extents, bad DIB headers and
// palette ranges must fail or clip as the calls do, never touch memory outside a buffer,
// never hang, and leave nothing behind once every object is deleted.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "layer/display.h"
#include "win/gdi.h"

namespace {

// Reads the input as a stream of small decisions; an exhausted stream reads zeros.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t Word() {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | Byte();
    return w;
  }
  int Pick(int n) { return Byte() % n; }
  // A coordinate: mostly near the surfaces, sometimes at the ends of the int range.
  int Coord() {
    switch (Pick(8)) {
      case 0: {
        static constexpr int kExtremes[] = {INT_MIN, INT_MAX,    INT_MIN + 1, INT_MAX - 1,
                                            1 << 27, -(1 << 27), 1000000,     -1000000};
        return kExtremes[Pick(8)];
      }
      case 1: return static_cast<int>(Word());
      default: return static_cast<int>(Byte()) - 64;
    }
  }
  // A size for something that allocates: small, or one that must be refused (a size the
  // calls accept, up to 16384, could ask for a gigabyte, which proves nothing here).
  int Size() {
    static constexpr int kRefused[] = {INT_MIN, INT_MAX, -1, 16385, 1 << 27, -(1 << 27)};
    return Pick(8) == 0 ? kRefused[Pick(6)] : Pick(70) - 2;
  }
  COLORREF Colour() {
    switch (Pick(4)) {
      case 0: return PALETTEINDEX(static_cast<WORD>(Word()));
      case 1: return Word();
      default: return RGB(Byte(), Byte(), Byte());
    }
  }
  std::vector<POINT> Points(int most) {
    std::vector<POINT> points(static_cast<std::size_t>(Pick(most + 1)));
    for (POINT& p : points) p = {Coord(), Coord()};
    return points;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr DWORD kRops[] = {SRCCOPY,   SRCAND,    SRCPAINT, SRCINVERT,  DSTINVERT, NOTSRCCOPY,
                           BLACKNESS, WHITENESS, PATCOPY,  0x00AA0029, 0x12345678};

class Session {
 public:
  Session() {
    display_ = layer::gfx::CreateDisplay(40, 30, layer::gfx::DisplayKind::Palette8);
    dcs_.push_back(layer::gfx::CreateDisplayDC(display_));
    AddMemory(CreateCompatibleBitmap(dcs_[0], 33, 17));
    AddMemory(CreateBitmap(21, 11, 1, 32, nullptr));
    AddMemory(CreateBitmap(19, 13, 1, 1, nullptr));
    dcs_.push_back(CreateCompatibleDC(nullptr));  // no bitmap selected
    dcs_.push_back(nullptr);
    dcs_.push_back(reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x5a5a5a)));  // never handed out
    objects_.assign(8, nullptr);
  }

  ~Session() {
    // The DCs go first, so that nothing deleted below is still selected.
    for (std::size_t i = 1; i < 5; ++i) DeleteDC(dcs_[i]);
    layer::gfx::ReleaseDisplayDC(dcs_[0]);
    for (HGDIOBJ o : objects_) DeleteObject(o);
    for (HBITMAP b : bitmaps_) DeleteObject(b);
  }

  void Step(Input& in) {
    HDC dc = Dc(in);
    switch (in.Pick(33)) {
      case 0: SelectObject(dc, Object(in)); break;
      case 1: {  // deleted handles stay in their slot, to be used again
        HGDIOBJ& o = objects_[static_cast<std::size_t>(in.Pick(8))];
        DeleteObject(o);
        if (in.Pick(2) == 0) o = nullptr;
        break;
      }
      case 2: Keep(CreatePen(in.Pick(8), in.Pick(6) == 0 ? in.Coord() : in.Pick(40), in.Colour())); break;
      case 3: Keep(CreateSolidBrush(in.Colour())); break;
      case 4: Keep(CreateRectRgn(in.Coord(), in.Coord(), in.Coord(), in.Coord())); break;
      case 5: Keep(CreateEllipticRgn(in.Coord(), in.Coord(), in.Coord(), in.Coord())); break;
      case 6: {
        const auto points = in.Points(12);
        const int count = in.Pick(8) == 0 ? -in.Pick(3) : static_cast<int>(points.size());
        Keep(CreatePolygonRgn(points.data(), count, in.Pick(4)));
        break;
      }
      case 7: {
        HRGN dest = static_cast<HRGN>(Object(in));
        CombineRgn(dest, static_cast<HRGN>(Object(in)), static_cast<HRGN>(Object(in)), in.Pick(7));
        break;
      }
      case 8: SelectClipRgn(dc, in.Pick(4) == 0 ? nullptr : static_cast<HRGN>(Object(in))); break;
      case 9:
        if (in.Pick(2) == 0)
          ExcludeClipRect(dc, in.Coord(), in.Coord(), in.Coord(), in.Coord());
        else
          IntersectClipRect(dc, in.Coord(), in.Coord(), in.Coord(), in.Coord());
        break;
      case 10: SetROP2(dc, in.Pick(20)); break;
      case 11:
        MoveToEx(dc, in.Coord(), in.Coord(), nullptr);
        LineTo(dc, in.Coord(), in.Coord());
        break;
      case 12: {
        const auto points = in.Points(24);
        const int count = static_cast<int>(points.size());
        switch (in.Pick(3)) {
          case 0: Polyline(dc, points.data(), count); break;
          case 1: Polygon(dc, points.data(), count); break;
          default: PolyBezier(dc, points.data(), static_cast<DWORD>(count)); break;
        }
        break;
      }
      case 13:
        if (in.Pick(2) == 0)
          Ellipse(dc, in.Coord(), in.Coord(), in.Coord(), in.Coord());
        else
          Rectangle(dc, in.Coord(), in.Coord(), in.Coord(), in.Coord());
        break;
      case 14: {
        const RECT r{in.Coord(), in.Coord(), in.Coord(), in.Coord()};
        FillRect(dc, &r, static_cast<HBRUSH>(Object(in)));
        break;
      }
      case 15: PatBlt(dc, in.Coord(), in.Coord(), in.Coord(), in.Coord(), kRops[in.Pick(11)]); break;
      case 16:
        SetPixel(dc, in.Coord(), in.Coord(), in.Colour());
        GetPixel(dc, in.Coord(), in.Coord());
        break;
      case 17: {
        HDC source = Dc(in);
        BitBlt(dc, in.Coord(), in.Coord(), in.Coord(), in.Coord(), source, in.Coord(), in.Coord(), kRops[in.Pick(11)]);
        break;
      }
      case 18: {
        HDC source = Dc(in);
        StretchBlt(dc, in.Coord(), in.Coord(), in.Coord(), in.Coord(), source, in.Coord(), in.Coord(), in.Coord(),
                   in.Coord(), kRops[in.Pick(11)]);
        break;
      }
      case 19: Dib(in, dc); break;
      case 20: Palette(in, dc); break;
      case 21: {
        const int saved = SaveDC(dc);
        if (in.Pick(2) == 0) RestoreDC(dc, in.Pick(3) == 0 ? in.Coord() : saved);
        break;
      }
      case 22: SetViewportOrgEx(dc, in.Coord(), in.Coord(), nullptr); break;
      case 23: {
        std::vector<std::uint32_t> frame(40 * 30);
        layer::gfx::Present(*display_, frame.data(), 40 * 4);
        break;
      }
      case 24: {  // the walk visits every point, so only near coordinates
        int calls = 0;
        LineDDA(
            in.Pick(200) - 100, in.Pick(200) - 100, in.Pick(200) - 100, in.Pick(200) - 100,
            [](int, int, LPARAM data) { ++*reinterpret_cast<int*>(data); }, reinterpret_cast<LPARAM>(&calls));
        break;
      }
      case 25: GetDeviceCaps(dc, in.Pick(128)); break;
      case 26: Keep(CreateCompatibleBitmap(dc, in.Size(), in.Size())); break;
      case 27: {
        char buffer[64];
        GetObjectA(Object(in), in.Pick(8) == 0 ? -1 : in.Pick(sizeof buffer + 1), buffer);
        break;
      }
      case 28: {
        HRGN region = static_cast<HRGN>(Object(in));
        OffsetRgn(region, in.Coord(), in.Coord());
        PtInRegion(region, in.Coord(), in.Coord());
        RECT box;
        GetRgnBox(region, &box);
        EqualRgn(region, static_cast<HRGN>(Object(in)));
        RECT clip;
        GetClipBox(dc, &clip);
        break;
      }
      case 29: {
        RECT r{in.Coord(), in.Coord(), in.Coord(), in.Coord()};
        DrawEdge(dc, &r, in.Word(), in.Word());
        break;
      }
      case 30:
        SetStretchBltMode(dc, in.Pick(6));
        SetBkColor(dc, in.Colour());
        SetTextColor(dc, in.Colour());
        SetBkMode(dc, in.Pick(4));
        SetPolyFillMode(dc, in.Pick(4));
        break;
      case 31: Text(in, dc); break;
      default:
        Keep(
            CreateBitmap(in.Size(), in.Size(), static_cast<UINT>(in.Pick(3)), static_cast<UINT>(in.Pick(40)), nullptr));
        break;
    }
  }

 private:
  void AddMemory(HBITMAP bitmap) {
    HDC dc = CreateCompatibleDC(dcs_[0]);
    SelectObject(dc, bitmap);
    bitmaps_.push_back(bitmap);
    dcs_.push_back(dc);
  }
  HDC Dc(Input& in) { return dcs_[static_cast<std::size_t>(in.Pick(static_cast<int>(dcs_.size())))]; }
  HGDIOBJ Object(Input& in) {
    const int pick = in.Pick(12);
    if (pick < 8) return objects_[static_cast<std::size_t>(pick)];
    if (pick < 10) return GetStockObject(in.Pick(20));
    if (pick < 11) return bitmaps_[static_cast<std::size_t>(in.Pick(static_cast<int>(bitmaps_.size())))];
    return nullptr;
  }
  void Keep(HGDIOBJ object) {
    HGDIOBJ& slot = objects_[next_++ % objects_.size()];
    DeleteObject(slot);
    slot = object;
  }

  // A DIB as a program would hand it over: the header says what the bits hold, whatever its
  // fields are, and the bits are as long as the header says.
  static void Dib(Input& in, HDC dc) {
    std::vector<std::uint8_t> block(4096 + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    BITMAPINFOHEADER& h = info->bmiHeader;
    // Header sizes the calls accept lie inside the block; the others are refused.
    static constexpr DWORD kHeaderSizes[] = {sizeof(BITMAPINFOHEADER), 64, 4096, 0, 39, 4097, 0xffffffffu};
    h.biSize = in.Pick(4) == 0 ? kHeaderSizes[in.Pick(7)] : sizeof(BITMAPINFOHEADER);
    h.biWidth = in.Pick(8) == 0 ? in.Size() : in.Pick(40) - 2;
    h.biHeight = in.Pick(8) == 0 ? in.Size() : in.Pick(80) - 40;
    if (in.Pick(2) == 0 && h.biHeight != INT_MIN) h.biHeight = -h.biHeight;
    h.biPlanes = static_cast<WORD>(in.Pick(8) == 0 ? in.Pick(3) : 1);
    h.biBitCount = static_cast<WORD>(in.Pick(8) == 0 ? in.Pick(33) : 8);
    h.biCompression = in.Pick(8) == 0 ? in.Pick(4) : BI_RGB;
    h.biClrUsed = in.Pick(4) == 0 ? in.Word() : static_cast<DWORD>(in.Pick(257));
    for (std::size_t i = sizeof(BITMAPINFOHEADER); i < block.size(); ++i) block[i] = in.Byte();
    // The bits hold every row the header describes (at up to 32 bits a pixel), as a program's
    // would; a header with a refused size describes nothing and gets a single byte.
    const bool described = h.biWidth > 0 && h.biWidth <= 70 && h.biHeight >= -70 && h.biHeight <= 70;
    const std::size_t stride = described ? static_cast<std::size_t>(h.biWidth) * 4 : 0;
    const std::size_t rows = described ? static_cast<std::size_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight) : 0;
    std::vector<std::uint8_t> bits(stride * rows + 1);
    for (auto& b : bits) b = in.Byte();
    const UINT usage = static_cast<UINT>(in.Pick(3));
    if (in.Pick(2) == 0) {
      StretchDIBits(dc, in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Coord(),
                    bits.data(), info, usage, kRops[in.Pick(11)]);
    } else {
      SetDIBitsToDevice(dc, in.Coord(), in.Coord(), in.Word(), in.Word(), in.Coord(), in.Coord(), in.Word(), in.Word(),
                        bits.data(), info, usage);
    }
  }

  // Text of up to 40 characters (any bytes), passed with its length or as a terminated string.
  void Text(Input& in, HDC dc) {
    std::string text(static_cast<std::size_t>(in.Pick(41)), ' ');
    for (char& c : text) c = static_cast<char>(in.Byte());
    const int length = in.Pick(4) == 0 ? -1 : in.Pick(static_cast<int>(text.size()) + 1);
    if (in.Pick(4) == 0) {
      LOGFONTA font{};
      font.lfHeight = in.Pick(4) == 0 ? in.Coord() : in.Pick(60) - 20;
      font.lfWeight = in.Pick(1000);
      font.lfItalic = static_cast<BYTE>(in.Pick(2));
      Keep(CreateFontIndirectA(&font));
    }
    switch (in.Pick(3)) {
      case 0: TextOutA(dc, in.Coord(), in.Coord(), text.c_str(), length < 0 ? 0 : length); break;
      case 1: {
        RECT r{in.Coord(), in.Coord(), in.Coord(), in.Coord()};
        DrawTextA(dc, text.c_str(), length, &r, in.Word());
        break;
      }
      default: {
        SIZE size;
        GetTextExtentPoint32A(dc, text.c_str(), length, &size);
        break;
      }
    }
  }

  void Palette(Input& in, HDC dc) {
    const int kind = in.Pick(6);
    if (kind == 0) {
      const int n = in.Pick(300);
      std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + static_cast<std::size_t>(n) * sizeof(PALETTEENTRY));
      auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
      lp->palVersion = static_cast<WORD>(in.Pick(8) == 0 ? in.Word() : 0x300);
      lp->palNumEntries = static_cast<WORD>(n);
      for (int i = 0; i < n; ++i) lp->palPalEntry[i] = {in.Byte(), in.Byte(), in.Byte(), static_cast<BYTE>(in.Pick(8))};
      Keep(CreatePalette(lp));
      return;
    }
    auto* palette = static_cast<HPALETTE>(Object(in));
    std::vector<PALETTEENTRY> entries(300);
    for (auto& e : entries) e = {in.Byte(), in.Byte(), in.Byte(), static_cast<BYTE>(in.Pick(8))};
    const UINT start = in.Pick(4) == 0 ? in.Word() : static_cast<UINT>(in.Pick(300));
    const UINT count = static_cast<UINT>(in.Pick(301));
    switch (kind) {
      case 1:
        SelectPalette(dc, palette, in.Pick(2));
        RealizePalette(dc);
        break;
      case 2: AnimatePalette(palette, start, count, entries.data()); break;
      case 3: GetPaletteEntries(palette, start, count, entries.data()); break;
      case 4: SetPaletteEntries(palette, start, count, entries.data()); break;
      default:
        GetNearestPaletteIndex(palette, in.Colour());
        GetSystemPaletteEntries(dc, start, count, entries.data());
        GetNearestColor(dc, in.Colour());
        break;
    }
  }

  std::shared_ptr<layer::gfx::Display> display_;
  std::vector<HDC> dcs_;
  std::vector<HBITMAP> bitmaps_;
  std::vector<HGDIOBJ> objects_;
  std::size_t next_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  Session session;
  for (int steps = 0; steps < 64 && in.More(); ++steps) session.Step(in);
  return 0;
}
