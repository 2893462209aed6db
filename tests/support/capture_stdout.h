// Captures what a piece of code writes to standard output, by pointing file
// descriptor 1 at a temporary file while it runs.
#ifndef ETUDES_TESTS_CAPTURE_STDOUT_H
#define ETUDES_TESTS_CAPTURE_STDOUT_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

template <class F>
std::string capture_stdout(F f) {
  std::fflush(stdout);
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  if (!file) return {};
  const int saved = dup(1);
  dup2(fileno(file), 1);
  f();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string bytes;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
  std::fclose(file);
  return bytes;
}

#endif
