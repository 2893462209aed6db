// The no-op Increment_counter for the conversion benchmark, in a translation
// unit of its own so that every digit step pays for a real call.
#include "int_to_text.h"

extern "C" void Increment_counter(long*) {}
