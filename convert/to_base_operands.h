// to_base's operands, read from their texts (internal; not installed):
// shared by the program and the WebAssembly engine, so that both accept the
// same texts and word a bad one alike.
#ifndef ETUDES_CONVERT_TO_BASE_OPERANDS_H
#define ETUDES_CONVERT_TO_BASE_OPERANDS_H

#include <cstdint>
#include <string>
#include <string_view>

namespace etudes::convert {

struct ToBaseOperands {
  std::int64_t number = 0;  // a signed 64-bit decimal integer
  int base = 0;             // 2 to 36
};

// Reads NUMBER (all of it a decimal integer in the signed 64-bit range,
// '+' allowed as for every operand) and then BASE (a whole number from 2
// to 36) into `operands`. Returns the empty
// text when both are good, or else the one-line message about the first bad
// one, without the program's name: "not a decimal number: '12x'".
std::string read_to_base_operands(std::string_view number, std::string_view base, ToBaseOperands& operands);

}  // namespace etudes::convert

#endif
