// plot_function NAME LOWER UPPER N FILE: writes the plot script of one of
// plot_functions' exported functions, chosen by its name, sampled at N points
// from LOWER toward UPPER. plot_function --list prints the names.
//
// Exit status: 0 on success, 2 for bad arguments, 1 when FILE cannot be
// written. Every argument is checked before FILE is touched, so a rejected
// call creates no file.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

#include "plot_functions.h"

namespace {

struct named_function {
  std::string_view name;
  double (*func)(double);
};

constexpr std::array<named_function, 7> functions = {{
    {"heaviside_step_function", heaviside_step_function},
    {"unknown_function_1", unknown_function_1},
    {"unknown_function_2", unknown_function_2},
    {"unknown_function_3", unknown_function_3},
    {"unknown_function_4", unknown_function_4},
    {"unknown_function_5", unknown_function_5},
    {"unknown_function_6", unknown_function_6},
}};

constexpr const char *usage = "usage: plot_function NAME LOWER UPPER N FILE | plot_function --list";

// One line on stderr naming the argument, and the exit status for it.
int reject(const char *what, const char *arg, const char *after = "") {
  std::fprintf(stderr, "plot_function: %s '%s'%s\n", what, arg, after);
  return 2;
}

std::optional<double (*)(double)> find_function(std::string_view name) {
  for (const auto &f : functions)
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

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--list") {
    for (const auto &f : functions) std::printf("%.*s\n", static_cast<int>(f.name.size()), f.name.data());
    return 0;
  }
  if (argc != 6) {
    std::fprintf(stderr, "%s\n", usage);
    return 2;
  }
  const auto func = find_function(argv[1]);
  if (!func) return reject("unknown function", argv[1], "; plot_function --list names them");
  const auto lower = parse_whole<double>(argv[2]);
  if (!lower) return reject("LOWER is not a number:", argv[2]);
  const auto upper = parse_whole<double>(argv[3]);
  if (!upper) return reject("UPPER is not a number:", argv[3]);
  const auto n = parse_whole<int>(argv[4]);
  if (!n || *n < 1) return reject("N is not a whole number from 1 to 2147483647:", argv[4]);
  const char *path = argv[5];

  // function_plot reports nothing, so find out first whether the file can be
  // opened for writing (without truncating it).
  const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    std::fprintf(stderr, "plot_function: cannot write %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  close(fd);
  function_plot(*func, *lower, *upper, *n, path);
  return 0;
}
