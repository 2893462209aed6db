// Fuzz target for plot_functions: the step-lookup force and the waves on any
// double, and function_plot on fuzzed limits, step counts and function
// values. The script must parse back as four lines, the two vectors holding
// n_steps numbers each, every one the bytes snprintf("%e") gives.
//
// Input: byte 0 picks the function (0-6 the exported ones, 7 hands out the
// doubles that follow the limits), byte 1 the step count (-8 to 247), then
// the lower and upper limits and the values, 8 bytes each.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "plot_functions.h"

namespace {

using fuzz::check;

std::vector<double> handed_out;
std::size_t next_value = 0;
double next_prepared(double) {
  const double v = handed_out.empty() ? 0.0 : handed_out[next_value % handed_out.size()];
  ++next_value;
  return v;
}

double (*const functions[])(double) = {
    heaviside_step_function, unknown_function_1, unknown_function_2, unknown_function_3,
    unknown_function_4,      unknown_function_5, unknown_function_6, next_prepared,
};

std::string printf_e(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%e", v);
  return b;
}

std::string read_all(const std::string& path) {
  std::string s;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char b[4096];
    for (std::size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) s.append(b, n);
    std::fclose(f);
  }
  return s;
}

// "NAME = [a, b, c];": checks the frame and returns the numbers' texts.
std::vector<std::string> vector_line(const std::string& line, const char* head) {
  check(line.rfind(head, 0) == 0 && line.size() >= std::strlen(head) + 2);
  check(line.compare(line.size() - 2, 2, "];") == 0);
  const std::string body = line.substr(std::strlen(head), line.size() - std::strlen(head) - 2);
  std::vector<std::string> items;
  std::size_t start = 0;
  for (std::size_t comma; (comma = body.find(", ", start)) != std::string::npos; start = comma + 2)
    items.push_back(body.substr(start, comma - start));
  items.push_back(body.substr(start));
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 + 2 * sizeof(double)) return 0;
  const int which = data[0] % 8;
  const int n_steps = static_cast<int>(data[1]) - 8;
  double lower, upper;
  std::memcpy(&lower, data + 2, sizeof lower);
  std::memcpy(&upper, data + 2 + sizeof lower, sizeof upper);
  handed_out.clear();
  next_value = 0;
  for (std::size_t i = 2 + 2 * sizeof(double); i + sizeof(double) <= size; i += sizeof(double)) {
    double v;
    std::memcpy(&v, data + i, sizeof v);
    handed_out.push_back(v);
    const double force = unknown_function_6(v);
    check(force == 0 || force == 1.6 || force == 3.1 || force == 4.2 || force == 4.5 || force == 4.02 ||
          force == 2.2 || force == 1.5 || force == 1.2 || force == 1.1 || force == 1.05);
    const double wave = unknown_function_3(v);
    check(std::isnan(wave) || wave == -1 || wave == 0 || wave == 1);
  }

  static const fuzz::ScratchFiles files("plot_functions");
  const std::string& path = files.out;
  unlink(path.c_str());
  function_plot(functions[which], lower, upper, n_steps, path.c_str());
  if (n_steps <= 0) {
    check(access(path.c_str(), F_OK) != 0);
    return 0;
  }
  const std::string script = read_all(path);
  unlink(path.c_str());

  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = script.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(script.substr(start, nl - start));
  check(start == script.size() && lines.size() == 4);
  check(lines[2] == "figure" && lines[3] == "plot(x,y)");
  const auto xs = vector_line(lines[0], "x = [");
  const auto ys = vector_line(lines[1], "y = [");
  check(xs.size() == static_cast<std::size_t>(n_steps) && ys.size() == xs.size());

  // The same points and values, formatted by the C library.
  const double steps = (upper - lower) / n_steps;
  double at = lower;
  next_value = 0;
  for (int k = 0; k < n_steps; ++k, at += steps) check(xs[k] == printf_e(at));
  at = lower;
  next_value = 0;
  for (int k = 0; k < n_steps; ++k, at += steps) check(ys[k] == printf_e(functions[which](at)));
  return 0;
}
