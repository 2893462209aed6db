// The program wrapper and its messages.
#include "program.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <stdexcept>

#include "cleanup.h"
#include "descriptors.h"

namespace etudes::toolkit {

namespace {

const Program unnamed{"etudes", "", ""};
const Program* running = &unnamed;

// Set once the failure of standard output has been reported, so that
// whoever finds it next (the end of run_program) stays silent.
bool stdout_reported = false;

void vreport(const Program& p, const char* format, va_list args) {
  fprintf(stderr, "%s: ", p.name);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
}

}  // namespace

int run_program(const Program& program, int argc, char** argv, int (*body)(int, char**)) {
  running = &program;
  // Before anything is opened: no file of the program's may take the
  // number of a closed standard descriptor.
  if (!settle_descriptors()) return fail(program, "cannot open '/dev/null': %s", strerror(errno));
  prepare_cleanup();
  int status;
  try {
    status = body(argc, argv);
  } catch (const std::bad_alloc&) {
    status = fail(program, "out of memory");
  } catch (const std::length_error&) {
    status = fail(program, "out of memory");
  } catch (const std::exception& e) {
    // A library that reports trouble by exceptions (Boost): no exception
    // may end a program unexplained.
    status = fail(program, "%s", e.what());
  } catch (...) {
    status = fail(program, "unexpected failure");
  }
  if (check_stdout(program) != 0 && status == 0) status = 1;
  return status;
}

void report(const Program& p, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vreport(p, format, args);
  va_end(args);
}

int fail(const Program& p, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vreport(p, format, args);
  va_end(args);
  return 1;
}

int fail_file(const Program& p, const char* what, const char* path, int error) {
  return fail(p, "%s '%s': %s", what, path, strerror(error));
}

void usage_error(const Program& p, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vreport(p, format, args);
  va_end(args);
  fprintf(stderr, "Usage: %s %s\nTry '%s --help' for more information.\n", p.name, p.usage, p.name);
  exit(2);
}

int reject(const Program& p, const char* what, const char* arg, const char* after) {
  return 2 * fail(p, "%s: '%s'%s", what, arg, after);
}

int stdout_failed(const Program& p, int error) {
  if (!stdout_reported) {
    stdout_reported = true;
    report(p, "cannot write to standard output: %s", strerror(error != 0 ? error : EIO));
  }
  return 1;
}

int check_stdout(const Program& p) {
  const bool flushed = fflush(stdout) == 0;
  // After a write that failed before the flush, errno still holds its
  // reason, as nothing since has failed.
  const int error = errno;
  if (flushed && !ferror(stdout)) return 0;
  return stdout_failed(p, error);
}

void exit_if_stdout_failed() {
  if (!ferror(stdout)) return;
  stdout_failed(*running, errno);
  exit(1);
}

std::string quoted(const char* path) {
  if (strcmp(path, "-") == 0) return "standard input";
  return std::string("'") + path + "'";
}

}  // namespace etudes::toolkit
