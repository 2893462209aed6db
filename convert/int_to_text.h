/* Signed 64-bit integers to text in bases 2 to 36, one recursion step per
 * digit, with a hook that the linking program supplies called at every step. */
#ifndef ETUDES_INT_TO_TEXT_H
#define ETUDES_INT_TO_TEXT_H

#ifdef __cplusplus
extern "C" {
#endif
/* Default visibility whatever the compiler flags: the shared library exports
 * these names, and a program built with -fvisibility=hidden still reaches
 * them (and exports the hooks it defines to the library). */
#pragma GCC visibility push(default)

/* Supplied by the program that links int_to_text; no library defines it.
 * Called at the start of every digit step with the address of that step's
 * own copy of the number; the step goes on with the value stored there when
 * the hook returns. A hook that enlarges the value so that the digits come
 * to more than 64 makes the conversion fail with ERANGE: it is called at
 * most 64 times per conversion. */
void Increment_counter(long* number);

/* Returns `number` written in `base` (2 to 36; digits 0-9 then A-Z, a
 * leading "-" when negative) as a malloc'd text that the caller frees.
 * Null with errno EINVAL for a bad base (nothing allocated, hook not
 * called), with ERANGE when the hook made the digits more than 64 (nothing
 * allocated), with ENOMEM when out of memory; errno is left alone on
 * success. */
char* long_int_to_string(long number, int base);

/* Appends the digits of the magnitude of `number` in `base`, most
 * significant first, at intstring[*stringlen] and adds their count to
 * *stringlen. Writes no sign and no terminating zero; the buffer must have
 * room for the digits (64 at most). Writes nothing, leaves *stringlen as it
 * was and sets errno to EINVAL for a base outside 2 to 36 (hook not
 * called), to ERANGE when the hook made the digits more than 64. */
void rec_magnitude_long_int_to_string(long number, int base, char* intstring, int* stringlen);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
