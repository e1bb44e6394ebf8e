// Feeds arbitrary bytes to AVDVIEW's catalogue reader as a whole catalogue, as the data block
// of one CD, and as a command line.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string listing;
  int result = ListCatalogueBytes(listing, data, size);
  if (result != 0 && result != 1) __builtin_trap();

  // The listing is set into a text control as one zero-terminated text: it must hold no zero.
  if (listing.find('\0') != std::string::npos) __builtin_trap();

  auto cd = std::make_unique<DecodedCd>();
  DWORD cdSize = size < AVD_MAX_CD_DATA ? static_cast<DWORD>(size) : AVD_MAX_CD_DATA;
  DecodeCd(data, cdSize, *cd);
  if (cd->trackCount > AVD_MAX_ENTRIES || cd->programLength > AVD_MAX_ENTRIES) __builtin_trap();
  std::string one;
  PrintCd(one, *cd);

  std::string commandLine(reinterpret_cast<const char*>(data), size);
  std::string token = FirstCommandLineToken(commandLine.c_str());
  if (token.size() > size) __builtin_trap();
  return 0;
}
