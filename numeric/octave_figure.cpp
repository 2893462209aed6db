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
// (the gnuplot toolkit warns that it is discouraged), a figure that is
// printed, never shown, and every text in FreeSans.
constexpr std::string_view wrapper_start =
    "crash_dumps_octave_core(false);\n"
    "sighup_dumps_octave_core(false);\n"
    "sigterm_dumps_octave_core(false);\n"
    "warning('off', 'all');\n"
    "graphics_toolkit('gnuplot');\n"
    "set(0, 'defaultfigurevisible', 'off');\n"
    "set(0, 'defaultaxesfontname', 'FreeSans');\n"
    "set(0, 'defaulttextfontname', 'FreeSans');\n";

// After the script and the marks (jumps: one row per jump, its place, the
// function's value there, the limits before and after it in the samples'
// order, the first sample at it and the first past it, counted from 1):
// the line breaks at each jump, running up to the limits on either side;
// a filled dot marks the value, open dots the limits that differ from it,
// as a textbook draws them.
constexpr std::string_view wrapper_jumps =
    "curve = findobj(gca, 'type', 'line');\n"
    "colour = get(curve, 'color');\n"
    "dots = [];\n"
    "if !isempty(jumps)\n"
    "  px = [];\n"
    "  py = [];\n"
    "  start = 1;\n"
    "  for j = 1:rows(jumps)\n"
    "    px = [px, x(start:jumps(j, 5) - 1), jumps(j, 1), NaN, jumps(j, 1)];\n"
    "    py = [py, y(start:jumps(j, 5) - 1), jumps(j, 3), NaN, jumps(j, 4)];\n"
    "    start = jumps(j, 6);\n"
    "  end\n"
    "  set(curve, 'xdata', [px, x(start:end)], 'ydata', [py, y(start:end)]);\n"
    "  hold('on');\n"
    "  limits = [jumps(:, [1, 3]); jumps(:, [1, 4])];\n"
    "  limits = limits(limits(:, 2) != [jumps(:, 2); jumps(:, 2)], :);\n"
    "  dots = [plot(limits(:, 1), limits(:, 2), 'o', 'color', colour, 'markerfacecolor', 'w'), "
    "plot(jumps(:, 1), jumps(:, 2), 'o', 'color', colour, 'markerfacecolor', colour)];\n"
    "end\n";

// After the title and the labels: a grid, the x range and its ticks when
// given, and y limits 5% of the range beyond the values and the jumps'
// dots (at least 0.05 for a constant function, or one whose spread the
// axis cannot show), so that flat stretches never sit on the frame.
// Non-finite values are left out; limits that would overflow are not set.
constexpr std::string_view wrapper_axes =
    "grid('on');\n"
    "if !isempty(x_range)\n"
    "  xlim(x_range);\n"
    "end\n"
    "if !isempty(ticks)\n"
    "  set(gca, 'xtick', ticks, 'xticklabel', tick_labels, 'ticklabelinterpreter', 'none');\n"
    "end\n"
    "finite_y = [y(isfinite(y)), reshape(jumps(:, 2:4), 1, [])];\n"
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

// Each image in the sizes that make the two look alike: gnuplot's cairo
// PNG terminal draws text 4/3 as large as its SVG terminal, and points 3/4
// as large, for the same sizes in Octave. 640 by 480 pixels; the PNG
// straight from the cairo terminal (-dpng would go through Ghostscript).
struct Look {
  const char* file;
  const char* device;
  double font_size;    // the axes' font size (the title and the labels 1.1 times it)
  double line_width;   // the curve's
  double marker_size;  // the dots'
};
constexpr Look png_look = {"image.png", "-dpngcairo", 7.5, 1.5, 6};
constexpr Look svg_look = {"image.svg", "-dsvg", 10, 1.5, 4.5};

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

// The marks as Octave values: jumps, x_range, ticks and tick_labels. The
// numbers with 17 significant digits (the program runs in the C locale);
// false when a label cannot be written.
bool put_marks(std::FILE* out, const PlotMarks* marks) {
  put(out, "jumps = zeros(0, 6);\nx_range = [];\nticks = [];\ntick_labels = {};\nnotes = [];\n");
  if (marks == nullptr) return true;
  if (!marks->jumps.empty()) {
    put(out, "jumps = [\n");
    for (const JumpMark& j : marks->jumps)
      std::fprintf(out, "%.17g, %.17g, %.17g, %.17g, %ld, %ld;\n", j.at, j.value, j.before, j.after,
                   j.first_at + 1, j.first_after + 1);
    put(out, "];\n");
  }
  if (marks->from < marks->to) std::fprintf(out, "x_range = [%.17g, %.17g];\n", marks->from, marks->to);
  // The jumps' points beside their dots, toward the middle of the picture.
  bool valid = true;
  for (const JumpMark& j : marks->jumps) {
    if (j.label.empty()) continue;
    const bool right_half = marks->from < marks->to && j.at > (marks->from + marks->to) / 2;
    std::fprintf(out, "notes(end + 1) = text(%.17g, %.17g, ", j.at, j.value);
    valid = put_octave_string(out, right_half ? j.label + "   " : "   " + j.label) && valid;
    std::fprintf(out, ", 'interpreter', 'none', 'horizontalalignment', '%s');\n",
                 right_half ? "right" : "left");
  }
  if (!marks->ticks.empty()) {
    put(out, "ticks = [");
    for (const Tick& t : marks->ticks) std::fprintf(out, " %.17g", t.at);
    put(out, "];\ntick_labels = {");
    for (const Tick& t : marks->ticks) {
      put(out, " ");
      valid = put_octave_string(out, t.label) && valid;
    }
    put(out, "};\n");
  }
  return valid;
}

void put_print(std::FILE* out, const Look& look) {
  std::fprintf(out,
               "set(gca, 'fontsize', %g);\nset(notes, 'fontsize', %g);\nset(curve, 'linewidth', %g);\n"
               "set(dots, 'markersize', %g);\nprint(gcf, '%s', '%s', '-S640,480');\n",
               look.font_size, look.font_size, look.line_width, look.marker_size, look.file, look.device);
}

// Writes the wrapper to path; false with errno.
bool write_wrapper(const char* path, const FigureRequest& request) {
  std::FILE* out = std::fopen(path, "wx");
  if (out == nullptr) return false;
  put(out, wrapper_start);
  put(out, "source(");
  bool valid = put_octave_string(out, request.script);
  put(out, ");\n");
  valid = put_marks(out, request.marks) && valid;
  put(out, wrapper_jumps);
  put(out, "title(");
  valid = put_octave_string(out, request.title) && valid;
  put(out, ", 'interpreter', 'none', 'fontweight', 'normal');\nxlabel('x');\nylabel(");
  valid = put_octave_string(out, request.y_label) && valid;
  put(out, ", 'interpreter', 'none');\n");
  put(out, wrapper_axes);
  if (request.png) put_print(out, png_look);
  if (request.svg) put_print(out, svg_look);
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

const char* image_name(ImageFormat format) { return (format == ImageFormat::png ? png_look : svg_look).file; }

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
