// plot_function NAME LOWER UPPER N FILE: writes the plot script of one of
// plot_functions' exported functions, chosen by its name, sampled at N points
// from LOWER toward UPPER. plot_function --list prints the names.
//
// Exit status: 0 on success, 2 for misuse or a bad argument, 1 when FILE
// cannot be written. Every argument is checked before FILE is touched, so a rejected
// call creates no file. FILE is replaced only by a complete script: the
// script goes to a temporary file beside it first ("-", a FIFO or a device
// is written directly), and any failed write leaves the old FILE as it was.
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

#include "cli.h"
#include "output_file.h"
#include "plot_functions.h"

namespace {

struct NamedFunction {
  std::string_view name;
  double (*func)(double);
};

constexpr std::array<NamedFunction, 7> functions = {{
    {"heaviside_step_function", heaviside_step_function},
    {"unknown_function_1", unknown_function_1},
    {"unknown_function_2", unknown_function_2},
    {"unknown_function_3", unknown_function_3},
    {"unknown_function_4", unknown_function_4},
    {"unknown_function_5", unknown_function_5},
    {"unknown_function_6", unknown_function_6},
}};

const etudes::numeric::Program program{
    "plot_function", "NAME LOWER UPPER N FILE\n   or: plot_function --list",
    "Samples one of the functions of plot_functions, chosen by NAME, at N evenly\n"
    "spaced points from LOWER toward UPPER (UPPER itself is never sampled) and\n"
    "writes the GNU Octave plot script of function_plot to FILE ('-' for\n"
    "standard output). FILE is replaced only by a complete script.\n"
    "\n"
    "  --list     write the names of the functions, one per line, and exit\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"};

// A bad operand: one line on stderr naming it, and the exit status for it.
int reject(const char* what, const char* arg, const char* after = "") {
  std::fprintf(stderr, "%s: %s: '%s'%s\n", program.name, what, arg, after);
  return 2;
}

std::optional<double (*)(double)> find_function(std::string_view name) {
  for (const auto& f : functions)
    if (f.name == name) return f.func;
  return std::nullopt;
}

// The whole text must be a number; a leading '+' is allowed, as in strtod,
// but the decimal point is always '.', whatever the locale.
template <typename T>
std::optional<T> parse_whole(std::string_view s) {
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  T value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return value;
}

struct PlotRequest {
  double (*func)(double);
  double lower;
  double upper;
  int n;
};

void write_plot(const char* name, void* context) {
  const auto* r = static_cast<const PlotRequest*>(context);
  function_plot(r->func, r->lower, r->upper, r->n, name);
}

// One line on stderr for an output that failed, and the exit status for it.
int cannot_write(const etudes::numeric::OutputFile& out, const char* path) {
  using Failure = etudes::numeric::OutputFile::Failure;
  using etudes::numeric::fail;
  const char* reason = std::strerror(errno);
  if (out.failure() == Failure::producer) reason = "function_plot stopped before the end of the script";
  if (out.failure() == Failure::temporary)
    return fail(program, "cannot create a temporary file beside '%s': %s", path, reason);
  if (out.is_standard_output()) return fail(program, "cannot write to standard output: %s", reason);
  return fail(program, "cannot write '%s': %s", path, reason);
}

// Writes the names, one per line.
int list_functions() {
  for (const auto& f : functions) std::printf("%.*s\n", static_cast<int>(f.name.size()), f.name.data());
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return etudes::numeric::stdout_failed(program, errno);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using etudes::numeric::usage_error;
  bool list = false;
  static const option options[] = {{"list", no_argument, nullptr, 'l'}, {nullptr, 0, nullptr, 0}};
  const int first = etudes::numeric::parse_options(program, argc, argv, options, "",
                                                   [&](int, const char*) { list = true; });
  const int operands = argc - first;
  if (list) {
    if (operands > 0) usage_error(program, "--list takes no operand: '%s'", argv[first]);
    return list_functions();
  }
  if (operands < 5) usage_error(program, "missing operand");
  if (operands > 5) usage_error(program, "extra operand '%s'", argv[first + 5]);
  char** arg = argv + first;
  const auto func = find_function(arg[0]);
  if (!func) return reject("unknown function", arg[0], " (plot_function --list names them)");
  const auto lower = parse_whole<double>(arg[1]);
  if (!lower) return reject("LOWER is not a number", arg[1]);
  const auto upper = parse_whole<double>(arg[2]);
  if (!upper) return reject("UPPER is not a number", arg[2]);
  const auto n = parse_whole<int>(arg[3]);
  if (!n || *n < 1) return reject("N is not a whole number from 1 to 2147483647", arg[3]);
  const char* path = arg[4];

  // function_plot reports nothing, so it writes through a pipe that the
  // output helper drains with checked writes; a script that does not end
  // with its last line is incomplete.
  PlotRequest request{*func, *lower, *upper, *n};
  etudes::numeric::prepare_output_signals();
  etudes::numeric::OutputFile out;
  if (!out.open(path) || !out.write_by_name(write_plot, &request, "plot(x,y)\n") || !out.commit())
    return cannot_write(out, path);
  return 0;
}
