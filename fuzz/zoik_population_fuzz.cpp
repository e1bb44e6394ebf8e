// The population file reader: any bytes load without harm, and the Zoiklings read then live
// a few hundred steps on a small true-colour screen.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "win/crt.h"
#include "zoiklist.h"

namespace {

struct Screen {
  Screen() {
    hdc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(64, 48, 1, 32, nullptr);
    SelectObject(hdc, bitmap);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) SetPixel(hdc, x, y, RGB(static_cast<BYTE>(x * 4), static_cast<BYTE>(y * 5), 90));
  }
  HDC hdc = nullptr;
  HBITMAP bitmap = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Screen screen;
  TDC dc(screen.hdc);
  MaxX = 63;
  MaxY = 47;
  Fem = nullptr;
  numZoiks = newZoiks = dedZoiks = dedInfants = numDormant = oldZoiks = 0;
  crt::srand(1);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  ZoikList list;
  const int read = ReadPopulation(in, list, dc);
  // A direction outside 0..3 is read as it stands and ends the program at that Zoikling's
  // first step, as designed; the fuzzer turns it to go on stepping.
  for (int i = 0; i < read && !list.empty(); ++i, list.advance()) {
    if (list.current()->Dir < 0 || list.current()->Dir > 3) list.current()->Dir &= 3;
  }
  for (int step = 0; step < 300 && !list.empty(); ++step) StepCurrent(list, dc);
  std::ostringstream out;
  WritePopulation(out, list);
  return 0;
}
