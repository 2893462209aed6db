// int_to_text's conversion on fixed-width 64-bit integers (internal; not
// installed). The public header speaks of `long`, which has 64 bits on the
// LP64 systems of the native build, and its functions are this one under
// that name. The WebAssembly build, where long has 32 bits, leaves them out
// and calls this one directly.
#ifndef ETUDES_CONVERT_INT_TO_TEXT_CORE_H
#define ETUDES_CONVERT_INT_TO_TEXT_CORE_H

#include <cstdint>

namespace etudes::convert {

// long_int_to_string on a 64-bit integer: `number` in `base` (2 to 36) as a
// malloc'd text that the caller frees; null with errno EINVAL, ERANGE or
// ENOMEM as long_int_to_string documents.
char* int64_to_text(std::int64_t number, int base);

}  // namespace etudes::convert

#ifdef __EMSCRIPTEN__
// The hook of the WebAssembly build, in place of Increment_counter(long*):
// called at the start of every digit step with that step's own copy of the
// number, as int_to_text.h describes. The linking program supplies it.
extern "C" void Increment_counter_int64(std::int64_t* number);
#endif

#endif
