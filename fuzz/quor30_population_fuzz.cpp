// The population file reader: any bytes load without harm, and the biots read then live a few
// steps on a small true-colour screen.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "environment.h"
#include "win/files.h"

namespace {

struct Screen {
  Screen() {
    std::string root = "/tmp/quor30-fuzz-XXXXXX";
    if (mkdtemp(root.data())) setenv("SAVERS_ROOT", root.c_str(), 1);
    hdc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(320, 240, 1, 32, nullptr);
    SelectObject(hdc, bitmap);
    ComputePopulationFilePath();
  }
  HDC hdc = nullptr;
  HBITMAP bitmap = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Screen screen;
  HANDLE file =
      CreateFileA(PopulationFilePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(file);

  auto env = std::make_unique<Environment>(nullptr);
  env->sound = 0;
  env->population = 0;  // nothing random: only what the file holds
  env->startNew = 0;
  SetUpField(env.get(), RECT{0, 0, 320, 240});
  CreateMemoryDC(env.get(), screen.hdc);
  env->ScreenDC = screen.hdc;
  LoadOrCreatePopulation(env.get());
  for (int step = 0; step < 40; ++step) {
    for (int i = 0; i < env->SlotsInUse; ++i) {
      if (env->Slots[i] && !StepBiot(*env->Slots[i])) {
        RemoveBiot(env.get(), i);
        --env->Living;
      }
    }
  }
  SavePopulation(env.get());
  return 0;
}
