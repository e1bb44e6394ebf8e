#pragma once
// Value data as reg shows and takes it on the command line: type names, the text of data
// in `query`, and the data of `add /t TYPE /d TEXT`.

#include <optional>
#include <string>
#include <vector>

#include "regfile.h"
#include "win/types.h"

namespace reg {

inline constexpr DWORD kRegQword = 11;

// "REG_SZ" and so on; other type codes as "0x..." hexadecimal.
std::string TypeName(DWORD type);
std::optional<DWORD> ParseTypeName(std::string_view name);

// The data as `reg query` prints it: strings as text, numbers in hexadecimal, everything
// else (and numbers of the wrong size) as hexadecimal bytes.
std::string DataText(const FileValue& value);

// The bytes of `text` given as data of `type`; nullopt when the text does not fit the type.
// `separator` splits the items of a REG_MULTI_SZ.
std::optional<std::vector<BYTE>> EncodeData(DWORD type, const std::string& text, const std::string& separator);

}  // namespace reg
