// Running out of memory in the engine (web/allocation.cpp): the throw that
// unwinds a call, and the catch that ends it.
#ifndef ETUDES_WEB_ALLOCATION_H
#define ETUDES_WEB_ALLOCATION_H

// Throws std::bad_alloc. From here until out_of_memory_caught, what the
// throw and the unwinding allocate for themselves comes from a reserve,
// never from the exhausted heap. Every failed allocation of the engine
// (operator new included) throws through here.
[[noreturn]] void throw_out_of_memory();

// The entry point has caught std::bad_alloc: allocations come from the
// heap again.
void out_of_memory_caught();

#endif
