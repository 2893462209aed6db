/* The sample functions of sample_functions.h (without unknown_function_7
 * and _8, and with a step-lookup unknown_function_6) and function_plot,
 * which samples a function into a GNU Octave / MATLAB plot script.
 * sample_functions.h exports the same names: link one of the two libraries. */
#ifndef ETUDES_PLOT_FUNCTIONS_H
#define ETUDES_PLOT_FUNCTIONS_H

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

/* Tabulated force held as a step: the force of the last tabulated time
 * not above x (times 0 to 5); 0 below 0, 1.05 from 5 on and for NaN. */
double unknown_function_6(double x);

/* Samples func at lower_limit + k * (upper_limit - lower_limit) / n_steps,
 * k = 0 .. n_steps - 1 (by repeated addition), and writes the plot script
 * "x = [...];", "y = [...];", "figure", "plot(x,y)" to filename, each number
 * as "%e" in the C locale whatever the process locale. n_steps <= 0 touches
 * no file. Reports nothing: a file that cannot be opened is skipped, write
 * errors go unnoticed. The file is always closed before it returns. */
void function_plot(double (*func)(double), double lower_limit, double upper_limit, int n_steps,
                   const char* filename);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
