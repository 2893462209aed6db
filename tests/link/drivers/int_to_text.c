/* Consumer check for int_to_text from C: the driver supplies the hook. */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "int_to_text.h"

static int steps;

void Increment_counter(long* number) {
  (void)number;
  ++steps;
}

int main(void) {
  char* text = long_int_to_string(LONG_MIN, 16);
  int ok = text && strcmp(text, "-8000000000000000") == 0 && steps == 16;
  printf("int_to_text from C: %s in %d steps\n", text ? text : "(null)", steps);
  free(text);
  return ok ? 0 : 1;
}
