// The sample functions of the three modules under names of their own, for
// the numeric programs' table of functions (function_table.h). They are the
// modules' own source files compiled once more, with each exported name
// defined to the name below (numeric/CMakeLists.txt), so that one program
// can hold both modules' unknown_function_6, and link a module beside them
// without a clash. Internal to the numeric programs, never installed.
#ifndef ETUDES_NUMERIC_MODULE_FUNCTIONS_H
#define ETUDES_NUMERIC_MODULE_FUNCTIONS_H

extern "C" {

// sample_functions (sample_functions.cpp and wave_functions.cpp). The step
// and wave functions are the same source in plot_functions.
double sample_functions_heaviside_step_function(double x);
double sample_functions_unknown_function_1(double x);
double sample_functions_unknown_function_2(double x);
double sample_functions_unknown_function_3(double x);
double sample_functions_unknown_function_4(double x);
double sample_functions_unknown_function_5(double x);
double sample_functions_unknown_function_6(double x);  // interpolated, mirrored, periodic
double sample_functions_unknown_function_7(double x);
double sample_functions_unknown_function_8(double x);

// plot_functions' own function (force_steps.cpp).
double plot_functions_unknown_function_6(double x);  // step lookup

// integrand (integrand.cpp).
double integrand_function_to_be_integrated(double x);
}

#endif
