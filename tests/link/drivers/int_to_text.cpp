// Consumer check for int_to_text from C++: the driver supplies the hook.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "int_to_text.h"

namespace {
int steps = 0;
}

extern "C" void Increment_counter(long*) { ++steps; }

int main() {
  char* text = long_int_to_string(255, 16);
  bool ok = text && std::strcmp(text, "FF") == 0 && steps == 2;
  std::printf("int_to_text from C++: %s in %d steps\n", text ? text : "(null)", steps);
  std::free(text);
  errno = 0;
  ok = ok && !long_int_to_string(1, 37) && errno == EINVAL;
  return ok ? 0 : 1;
}
