// plot_functions' function_plot, the plot script writer. Its step-lookup
// force curve is in force_steps.cpp, the step and wave functions it shares
// with sample_functions in wave_functions.cpp.
#include "plot_functions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "format_e.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Collects the script in a block and hands it to the stream in large runs,
// holding the stream's lock for the whole script. Numbers are formatted as
// "%e" would format them in the C locale, whatever the process locale is.
class ScriptWriter {
 public:
  explicit ScriptWriter(std::FILE* f) : file_(f) { flockfile(file_); }
  ~ScriptWriter() {
    flush();
    funlockfile(file_);
  }
  ScriptWriter(const ScriptWriter&) = delete;
  ScriptWriter& operator=(const ScriptWriter&) = delete;

  void text(std::string_view s) {
    if (capacity - used_ < s.size()) flush();
    std::memcpy(buffer_ + used_, s.data(), s.size());
    used_ += s.size();
  }

  // Writes v as "%e" does, then the short text tail.
  void number(double v, std::string_view tail) {
    if (capacity - used_ < max_number + tail.size()) flush();
    char* p = etudes::numeric::format_e(buffer_ + used_, buffer_ + capacity, v);
    p = std::copy(tail.begin(), tail.end(), p);
    used_ = static_cast<std::size_t>(p - buffer_);
  }

 private:
  // "-d.dddddde-ddd" is 14 bytes; leave room to spare.
  static constexpr std::size_t max_number = 32;
  static constexpr std::size_t capacity = 1 << 16;

  void flush() {
    if (used_ > 0) fwrite_unlocked(buffer_, 1, used_, file_);
    used_ = 0;
  }

  std::FILE* file_;
  std::size_t used_ = 0;
  char buffer_[capacity];
};

}  // namespace

extern "C" {

void function_plot(double (*func)(double), double lower_limit, double upper_limit, int n_steps,
                   const char* filename) {
  if (n_steps <= 0) return;
  const FilePtr file(std::fopen(filename, "w"));
  if (!file) return;
  const double steps = (upper_limit - lower_limit) / static_cast<double>(n_steps);

  ScriptWriter out(file.get());
  out.text("x = [");
  double llimit = lower_limit;
  for (int k = 0; k < n_steps - 1; ++k) {
    out.number(llimit, ", ");
    llimit += steps;
  }
  out.number(llimit, "];\n");

  out.text("y = [");
  llimit = lower_limit;
  for (int k = 0; k < n_steps - 1; ++k) {
    out.number(func(llimit), ", ");
    llimit += steps;
  }
  out.number(func(llimit), "];\n");
  out.text("figure\nplot(x,y)\n");
}

}  // extern "C"
