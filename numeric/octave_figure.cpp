#include "octave_figure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace etudes::numeric {

namespace {

// The wrapper's name and Octave's log in the scratch folder. Neither ends
// in .m: a script file on Octave's path would shadow a function of its name.
constexpr const char* wrapper_name = "draw";
constexpr const char* log_name = "octave.log";

// Before the script: no workspace dump left behind, no warnings in the log
// (the gnuplot toolkit warns that it is discouraged), and a figure that is
// printed, never shown.
constexpr std::string_view wrapper_start =
    "crash_dumps_octave_core(false);\n"
    "sighup_dumps_octave_core(false);\n"
    "sigterm_dumps_octave_core(false);\n"
    "warning('off', 'all');\n"
    "graphics_toolkit('gnuplot');\n"
    "set(0, 'defaultfigurevisible', 'off');\n";

// After the script and the title: a line thick enough to see, labels, grid, and y limits 5% of the
// range beyond the values (at least 0.05 for a constant function, or one
// whose spread the axis cannot show), so that flat stretches never sit on
// the frame. Non-finite values are left out; limits that would overflow
// are not set.
constexpr std::string_view wrapper_axes =
    "set(findobj(gca, 'type', 'line'), 'linewidth', 1.5);\n"
    "xlabel('x');\n"
    "ylabel('y');\n"
    "grid('on');\n"
    "finite_y = y(isfinite(y));\n"
    "if !isempty(finite_y)\n"
    "  low = min(finite_y);\n"
    "  high = max(finite_y);\n"
    "  pad = 0.05 * (high - low);\n"
    "  if pad <= 1e-12 * max(abs([low, high]))\n"
    "    pad = max(0.05, 0.05 * max(abs([low, high])));\n"
    "  end\n"
    "  limits = [low - pad, high + pad];\n"
    "  if all(isfinite(limits))\n"
    "    ylim(limits);\n"
    "  end\n"
    "end\n";

// PNG straight from gnuplot's cairo terminal (-dpng would go through
// Ghostscript); SVG from gnuplot's svg terminal. 640 by 480 pixels.
constexpr std::string_view print_png = "print(gcf, 'image.png', '-dpngcairo', '-S640,480');\n";
constexpr std::string_view print_svg = "print(gcf, 'image.svg', '-dsvg', '-S640,480');\n";

// text as an Octave single-quoted string: a quote is doubled. False for a
// text with a control character, which such a string cannot hold.
bool put_octave_string(std::FILE* out, std::string_view text) {
  std::fputc('\'', out);
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    if (c == '\'') std::fputc('\'', out);
    std::fputc(c, out);
  }
  std::fputc('\'', out);
  return true;
}

void put(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

// Writes the wrapper to path; false with errno.
bool write_wrapper(const char* path, const FigureRequest& request) {
  std::FILE* out = std::fopen(path, "wx");
  if (out == nullptr) return false;
  put(out, wrapper_start);
  put(out, "source(");
  bool valid = put_octave_string(out, request.script);
  put(out, ");\ntitle(");
  valid = put_octave_string(out, request.title) && valid;
  put(out, ", 'interpreter', 'none');\n");
  put(out, wrapper_axes);
  if (request.png) put(out, print_png);
  if (request.svg) put(out, print_svg);
  bool ok = !std::ferror(out);
  if (std::fclose(out) != 0) ok = false;
  if (ok && !valid) errno = EINVAL;
  return ok && valid;
}

// Whether path names a file with at least one byte in it.
bool has_bytes(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// The first line of the log that starts with "error: ", without its line
// feed, into detail; empty if there is none.
void first_error_line(const char* log_path, char (&detail)[256]) {
  detail[0] = '\0';
  std::FILE* log = std::fopen(log_path, "r");
  if (log == nullptr) return;
  char line[1024];
  while (std::fgets(line, sizeof line, log) != nullptr) {
    if (std::strncmp(line, "error: ", 7) != 0) continue;
    const std::size_t length = std::min(std::strcspn(line, "\n"), sizeof detail - 1);
    std::memcpy(detail, line, length);
    detail[length] = '\0';
    break;
  }
  std::fclose(log);
}

}  // namespace

const char* image_name(ImageFormat format) { return format == ImageFormat::png ? "image.png" : "image.svg"; }

FigureResult draw_figure(const toolkit::ScratchFolder& scratch, const FigureRequest& request) {
  FigureResult result;
  const std::string wrapper = scratch.file(wrapper_name);
  const std::string log = scratch.file(log_name);
  const std::string png = scratch.file(image_name(ImageFormat::png));
  const std::string svg = scratch.file(image_name(ImageFormat::svg));
  if (!write_wrapper(wrapper.c_str(), request)) {
    result.error = errno;
    return result;
  }
  const char* const argv[] = {"octave",     "--no-gui", "--no-window-system", "--norc", "--quiet",
                              wrapper_name, nullptr};
  const int status = toolkit::run_helper(argv, scratch, log_name);
  if (status < 0) {
    result.error = errno;
    if (errno == ENOENT) result.status = FigureResult::Status::no_octave;
    return result;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && (!request.png || has_bytes(png.c_str())) &&
      (!request.svg || has_bytes(svg.c_str()))) {
    result.status = FigureResult::Status::drawn;
    return result;
  }
  result.status = FigureResult::Status::failed;
  first_error_line(log.c_str(), result.detail);
  if (result.detail[0] != '\0') return result;
  if (WIFSIGNALED(status))
    std::snprintf(result.detail, sizeof result.detail, "octave was killed by signal %d", WTERMSIG(status));
  else if (WEXITSTATUS(status) != 0)
    std::snprintf(result.detail, sizeof result.detail, "octave exited with status %d", WEXITSTATUS(status));
  else
    std::snprintf(result.detail, sizeof result.detail, "octave printed no image");
  return result;
}

}  // namespace etudes::numeric
