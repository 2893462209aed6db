/* The function that numeric integration drivers integrate. */
#ifndef ETUDES_INTEGRAND_H
#define ETUDES_INTEGRAND_H

#ifdef __cplusplus
extern "C" {
#endif
/* Default visibility whatever the compiler flags: the shared library exports
 * these names, and a program built with -fvisibility=hidden still reaches
 * them (and exports the hooks it defines to the library). */
#pragma GCC visibility push(default)

/* 0 for x below 1, x * x from 1 on; NaN gives NaN. */
double function_to_be_integrated(double x);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
