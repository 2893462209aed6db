/* Real functions of one real variable for numeric driver programs: a unit
 * step, a clipped square, sine plus cosine, square, sawtooth and triangle
 * waves of period 2*pi, an interpolated force curve, sine and cosine.
 * plot_functions.h exports the same names: link one of the two libraries. */
#ifndef ETUDES_SAMPLE_FUNCTIONS_H
#define ETUDES_SAMPLE_FUNCTIONS_H

#ifdef __cplusplus
extern "C" {
#endif
/* Default visibility whatever the compiler flags: the shared library exports
 * these names, and a program built with -fvisibility=hidden still reaches
 * them (and exports the hooks it defines to the library). */
#pragma GCC visibility push(default)

/* 0 below zero, 1 above it, 0.5 at zero of either sign and for NaN. */
double heaviside_step_function(double x);

/* 0 for x below 1, x * x from 1 on; NaN gives NaN. */
double unknown_function_1(double x);

/* sin(x) + cos(x), from the math library. */
double unknown_function_2(double x);

/* Square wave of period 2*pi: 1 on (0, pi), -1 on (pi, 2*pi), 0 where a
 * half-period starts. NaN gives -1; an infinite argument or one of
 * magnitude beyond about 1.35e10 (too many periods to count) gives NaN. */
double unknown_function_3(double x);

/* Sawtooth of period 2*pi rising from 0 toward 1. NaN, infinities and
 * magnitudes beyond about 1.35e10 give NaN. */
double unknown_function_4(double x);

/* Triangle wave of period 2*pi: 0 at multiples of 2*pi, 1 at odd multiples
 * of pi. NaN, infinities and magnitudes beyond about 1.35e10 give NaN. */
double unknown_function_5(double x);

/* Tabulated force curve interpolated linearly between its twelve points
 * (times 0 to 5), mirrored about 5 and repeated with period 10: even and
 * periodic. NaN gives 1.05; infinities and magnitudes beyond about
 * 2.15e10 give NaN. */
double unknown_function_6(double x);

/* sin(x) from the math library, unchanged. */
double unknown_function_7(double x);

/* cos(x) from the math library, unchanged. */
double unknown_function_8(double x);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
