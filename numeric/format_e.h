// printf's "%e" for one double, in the C locale whatever the process locale
// is, and faster than printf. Internal to numeric/, not installed.
#ifndef ETUDES_NUMERIC_FORMAT_E_H
#define ETUDES_NUMERIC_FORMAT_E_H

#include <cstddef>

namespace etudes::numeric {

// The longest text format_e writes: "-1.797693e+308".
inline constexpr std::size_t format_e_max_size = 14;

// Writes v at p, with room up to end (at least format_e_max_size bytes),
// exactly as printf's "%e" writes it in the C locale: sign, one digit, '.',
// six digits, 'e', the exponent's sign and at least two exponent digits;
// glibc's "inf" and "nan", with '-' for a set sign bit. Returns the end of
// the text; writes no terminating null.
char* format_e(char* p, char* end, double v);

}  // namespace etudes::numeric

#endif
