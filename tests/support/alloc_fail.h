#ifndef ETUDES_TESTS_ALLOC_FAIL_H
#define ETUDES_TESTS_ALLOC_FAIL_H

/* Allocation-failure injector for tests.
 *
 * A test executable that links etudes_test_alloc is linked with
 * --wrap=malloc,calloc,realloc,free: every call to those functions from the
 * test's own objects and from the static libraries it links (that is, from
 * our code, not from the C library's internals) goes through the injector.
 * It works under AddressSanitizer too, whose allocator sits behind the real
 * functions. The functions are plain C so that C test drivers can use them. */

#ifdef __cplusplus
extern "C" {
#endif

/* Make the n-th allocation from now fail (n = 1: the very next one), once.
 * n <= 0 disarms the injector. Resets the allocation counter. */
void alloc_fail_nth(long n);

/* Make every allocation fail from the n-th one from now on (n = 1: all). */
void alloc_fail_from(long n);

/* Disarm the injector. */
void alloc_fail_off(void);

/* 1 while an armed failure has not happened yet. */
int alloc_fail_pending(void);

/* Allocations attempted since the injector was last armed or disarmed. */
long alloc_count(void);

/* Blocks obtained through the wrapped functions and not yet released
 * through them. Compare before and after an operation to find a leak. */
long alloc_live_blocks(void);

#ifdef __cplusplus
}
#endif

#endif
