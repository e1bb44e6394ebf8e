#pragma once
// Names of parameterised cases that say what each case is: its words with every character a
// test name cannot hold replaced by "_", and the case's number after them, so that two alike
// cases still differ.
//
//   INSTANTIATE_TEST_SUITE_P(Table, Switches, Values(...),
//                            [](const auto& testCase) { return support::CaseName(testCase.param.args, testCase.index);
//                            });

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace support {

inline std::string CaseName(std::string_view words, std::size_t index) {
  std::string name;
  for (char c : words) {
    const bool plain = std::isalnum(static_cast<unsigned char>(c)) != 0;
    if (plain)
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return (name.empty() ? std::string("none") : name) + "_" + std::to_string(index);
}

}  // namespace support
