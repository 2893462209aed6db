// The integrand of numeric integration drivers: the clipped square.
#include "integrand.h"

#include "numeric_detail.h"

extern "C" double function_to_be_integrated(double x) { return etudes::numeric::clipped_square(x); }
