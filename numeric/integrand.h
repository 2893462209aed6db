/* The function that numeric integration drivers integrate. */
#ifndef ETUDES_INTEGRAND_H
#define ETUDES_INTEGRAND_H

#ifdef __cplusplus
extern "C" {
#endif

/* 0 for x below 1, x * x from 1 on; NaN gives NaN. */
double function_to_be_integrated(double x);

#ifdef __cplusplus
}
#endif

#endif
