// The descriptors a program starts with.
//
// A program started with descriptor 0, 1 or 2 closed would hand that number
// to the first file it opens: a temporary output file become descriptor 2
// would receive the program's messages. So before anything else each one
// is opened on /dev/null, the wrong way round as gnulib's stdopen does it
// (standard input for writing, standard output and error for reading), so
// that reading a closed standard input or writing a closed standard output
// still fails with EBADF, as it would have, instead of passing for empty.
//
// A descriptor name (/dev/fd/N, /dev/stdout, ...) stands for a descriptor
// the program was given by whoever started it, never for one the program
// opened itself: which descriptors were open is noted at the start, before
// the program opens anything.
#ifndef ETUDES_TOOLKIT_DESCRIPTORS_H
#define ETUDES_TOOLKIT_DESCRIPTORS_H

namespace etudes::toolkit {

// Notes which descriptors are open, then opens those of 0, 1 and 2 that
// are not. False with errno when /dev/null cannot be opened. Called by
// run_program before the program's own code runs.
bool settle_descriptors();

// Whether `fd` was open when settle_descriptors ran (before it ran, or for
// a descriptor past the 65536 it notes: whether it is open now).
bool given_descriptor(int fd);

}  // namespace etudes::toolkit

#endif
