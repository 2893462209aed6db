// plot_function [--png IMAGE] [--svg IMAGE] [--data] NAME LOWER UPPER N FILE:
// writes the plot script of one of the numeric programs' functions
// (function_table.h: those of plot_functions and sample_functions, and
// integrand's function_to_be_integrated), chosen by its name, sampled at N
// points from LOWER toward UPPER; with --data, the samples as two columns
// instead. --png and --svg also draw the script into an image with GNU
// Octave. unknown_function_6 is plot_functions' step-lookup force curve, as
// it always was here. plot_function --list names the functions and says
// what each is.
//
// Exit status: 0 on success, 2 for misuse or a bad argument, 1 when an
// output cannot be written or the images cannot be drawn. Every argument is
// checked, and every output opened, before FILE is written, so a rejected
// call creates no file. Each output is replaced only by complete contents:
// they go to a temporary file beside it first ("-", a FIFO or a device is
// written directly), and any failure leaves the old file as it was. FILE is
// written before the images are drawn, and stays written if they cannot be.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "function_table.h"
#include "helper_process.h"
#include "octave_figure.h"
#include "options.h"
#include "output_file.h"
#include "plot_functions.h"
#include "plot_marks.h"
#include "plot_operands.h"
#include "program.h"

namespace {

namespace numeric = etudes::numeric;
namespace toolkit = etudes::toolkit;
using toolkit::OutputFile;
using toolkit::reject;

const toolkit::Program program{
    "plot_function",
    "[--png IMAGE] [--svg IMAGE] [--data] NAME LOWER UPPER N FILE\n   or: plot_function --list",
    "Samples one of the functions of plot_functions, sample_functions or\n"
    "integrand, chosen by NAME, at N evenly spaced points from LOWER toward\n"
    "UPPER (UPPER itself is never sampled) and writes the GNU Octave plot script\n"
    "of function_plot to FILE ('-' for standard output). Each output is\n"
    "replaced only by complete contents. unknown_function_6 is plot_functions'\n"
    "force curve, also called unknown_function_6_steps.\n"
    "\n"
    "  --png IMAGE  also draw the script into the PNG image IMAGE, with GNU Octave\n"
    "  --svg IMAGE  also draw the script into the SVG image IMAGE, with GNU Octave\n"
    "  --data       write the samples to FILE instead of the script: one line per\n"
    "               point, x and y separated by a tab, 17 significant digits\n"
    "  --list       write the functions, one per line: the name and what it is\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Drawing needs the Debian packages octave, gnuplot-nox and fonts-freefont-otf.\n"};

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

// The samples of function_plot, point by point (sample_points takes them
// as it does). NaN is written "nan", whatever its sign bit. Stops at the
// first failed write; the caller's commit reports it.
void write_data(std::FILE* out, const PlotRequest& r) {
  numeric::sample_points(r.func, r.lower, r.upper, r.n, [out](double x, double value) {
    if (std::isnan(x))
      std::fputs("nan\t", out);
    else
      std::fprintf(out, "%.17g\t", x);
    if (std::isnan(value))
      std::fputs("nan\n", out);
    else
      std::fprintf(out, "%.17g\n", value);
    return !std::ferror(out);
  });
}

// One line on stderr for an output that failed, and the exit status for it.
int cannot_write(const OutputFile& out, const char* path) {
  return toolkit::output_failed(program, out, path, "function_plot stopped before the end of the script");
}

// An image asked for: the user's path, its format and its output.
struct Image {
  const char* path = nullptr;
  numeric::ImageFormat format;
  OutputFile out;
};

// Two outputs that are one file would leave only the last one written:
// refused, status 2, with the first such pair among FILE and the images
// up to `last` named. 0 when there is none.
int refuse_one_file(const Image* images, int last, const char* path) {
  for (int i = 0; i <= last; ++i) {
    if (toolkit::same_output(images[i].path, path))
      return reject(program, "IMAGE and FILE are the same", path);
    if (i > 0 && toolkit::same_output(images[i].path, images[0].path))
      return reject(program, "the PNG and the SVG image are the same", images[i].path);
  }
  return 0;
}

// Writes the functions, one per line, with what each is.
int list_functions() {
  const std::string list = numeric::function_list(numeric::Dialect::plot_functions);
  std::fwrite(list.data(), 1, list.size(), stdout);
  return 0;
}

// Copies the file at from to out's stream; false with errno.
bool copy_into(const char* from, OutputFile& out) {
  const int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  std::FILE* to = out.stream();
  char buffer[1 << 16];
  ssize_t n;
  while (to != nullptr && ((n = read(in, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
    if (n > 0 && std::fwrite(buffer, 1, static_cast<std::size_t>(n), to) != static_cast<std::size_t>(n))
      break;
  const int error = errno;
  const bool ok = to != nullptr && n == 0 && !std::ferror(to);
  close(in);
  errno = error;
  return ok;
}

// Warns on stderr of samples a picture cannot show: those that are not
// numbers, and too few a period for a periodic function's shape. The
// picture is drawn all the same.
void warn_of_bad_samples(const numeric::NamedFunction& func, const numeric::PlotMarks& marks) {
  if (marks.not_numbers == 1)
    toolkit::report(program,
                    "warning: 1 of the %ld samples is not a number (NaN or infinite) and is left out of the "
                    "picture",
                    marks.samples);
  else if (marks.not_numbers > 1)
    toolkit::report(program,
                    "warning: %ld of the %ld samples are not numbers (NaN or infinite) and are left out of "
                    "the picture",
                    marks.not_numbers, marks.samples);
  if (marks.per_cycle > 0 && marks.per_cycle < numeric::min_samples_per_cycle)
    toolkit::report(
        program,
        "warning: %.*s repeats every %.5g, and its samples are %.3g apart, fewer than %g a period: "
        "the picture cannot show its shape",
        static_cast<int>(func.name.size()), func.name.data(), func.function->cycle,
        func.function->cycle / marks.per_cycle, numeric::min_samples_per_cycle);
}

// "'a.png'", or "'a.png' and 'b.svg'": the images a message is about.
void name_images(const Image* images, int count, char (&names)[2 * PATH_MAX + 16]) {
  if (count == 1)
    std::snprintf(names, sizeof names, "'%s'", images[0].path);
  else
    std::snprintf(names, sizeof names, "'%s' and '%s'", images[0].path, images[1].path);
}

// Draws the script into the images with GNU Octave, then puts each image in
// place. A copy of the script in a private scratch folder is what Octave
// runs, so FILE may be standard output or a FIFO, and no text of the user's
// reaches Octave: the scratch folder's names are fixed, and the function's
// name, description and marks come from the table of functions.
int draw_images(const PlotRequest& request, const numeric::NamedFunction& func, Image* images, int count,
                const char* path) {
  char names[2 * PATH_MAX + 16];
  name_images(images, count, names);
  toolkit::ScratchFolder scratch;
  if (!scratch.create("plot_function"))
    return toolkit::fail(program, "cannot draw %s: cannot make a scratch folder: %s", names,
                         std::strerror(errno));
  {
    // The copy is written before anything else takes memory: the child
    // that runs function_plot holds a copy of this process's heap, which a
    // leak checker that follows it (valgrind) would count as the child's.
    char script[PATH_MAX];
    std::snprintf(script, sizeof script, "%s/plot_script", scratch.path());
    PlotRequest copy = request;
    OutputFile out;
    if (!out.open(script) || !out.write_by_name(write_plot, &copy, "plot(x,y)\n") || !out.commit())
      return toolkit::fail(program, "cannot draw %s: cannot write the script into '%s': %s", names,
                           scratch.path(),
                           out.failure() == OutputFile::Failure::producer ? "function_plot stopped early"
                                                                          : std::strerror(errno));
  }
  const numeric::PlotMarks marks =
      numeric::plot_marks(*func.function, request.lower, request.upper, request.n);
  if (marks.not_numbers == marks.samples)
    return toolkit::fail(program, "cannot draw %s: no sample is a number (all are NaN or infinite)", names);
  warn_of_bad_samples(func, marks);
  const std::string title = std::string(func.name) + ": " + std::string(func.function->description);
  const std::string y_label = std::string(func.name) + "(x)";
  numeric::FigureRequest figure{"plot_script", title, y_label, &marks, false, false};
  for (int i = 0; i < count; ++i)
    (images[i].format == numeric::ImageFormat::png ? figure.png : figure.svg) = true;
  const numeric::FigureResult drawn = numeric::draw_figure(scratch, figure);
  using Status = numeric::FigureResult::Status;
  switch (drawn.status) {
    case Status::drawn:
      break;
    case Status::no_octave:
      return toolkit::fail(program,
                           "cannot draw %s: GNU Octave is not installed: install the Debian packages %s",
                           names, numeric::octave_packages);
    case Status::failed:
      return toolkit::fail(program, "cannot draw %s: GNU Octave failed: %s", names, drawn.detail);
    case Status::not_started:
      return toolkit::fail(program, "cannot draw %s: cannot run GNU Octave: %s", names,
                           std::strerror(drawn.error));
  }
  for (int i = 0; i < count; ++i) {
    const std::string from = scratch.file(numeric::image_name(images[i].format));
    if (copy_into(from.c_str(), images[i].out) && images[i].out.commit()) continue;
    // The image's name has come to lead to FILE or the first image since
    // they were compared (names that the file system takes for one).
    if (images[i].out.failure() == OutputFile::Failure::same_file) {
      const int refused = refuse_one_file(images, i, path);
      if (refused != 0) return refused;
    }
    return cannot_write(images[i].out, images[i].path);
  }
  return 0;
}

int run(int argc, char** argv) {
  using toolkit::usage_error;
  bool list = false;
  bool data = false;
  Image images[2];
  int n_images = 0;
  static const option options[] = {{"list", no_argument, nullptr, 'l'},
                                   {"data", no_argument, nullptr, 'd'},
                                   {"png", required_argument, nullptr, 'p'},
                                   {"svg", required_argument, nullptr, 's'},
                                   {nullptr, 0, nullptr, 0}};
  const int first = toolkit::parse_options(program, argc, argv, options, [&](int code, const char* arg) {
    if (code == 'l') list = true;
    if (code == 'd') data = true;
    if (code == 'p' || code == 's') {
      const auto format = code == 'p' ? numeric::ImageFormat::png : numeric::ImageFormat::svg;
      for (int i = 0; i < n_images; ++i)
        if (images[i].format == format) usage_error(program, "--%s given twice", code == 'p' ? "png" : "svg");
      images[n_images].path = arg;
      images[n_images].format = format;
      ++n_images;
    }
  });
  const int operands = argc - first;
  if (list) {
    if (data || n_images > 0) usage_error(program, "--list takes no other option");
    if (operands > 0) usage_error(program, "--list takes no operand: '%s'", argv[first]);
    return list_functions();
  }
  if (data && n_images > 0)
    usage_error(program, "--data writes no script to draw: give --png or --svg without it");
  if (operands < 5) usage_error(program, "missing operand");
  if (operands > 5) usage_error(program, "extra operand '%s'", argv[first + 5]);
  char** arg = argv + first;
  numeric::PlotOperands operand;
  const std::string bad = numeric::read_plot_operands(arg[0], arg[1], arg[2], arg[3], operand);
  if (!bad.empty()) return 2 * toolkit::fail(program, "%s", bad.c_str());
  const numeric::NamedFunction& func = operand.function;
  const char* path = arg[4];
  // Two outputs that are one file, however they are named, would leave
  // only the last one written.
  if (const int refused = refuse_one_file(images, n_images - 1, path); refused != 0) return refused;

  // Every output is opened before the first is written: one that cannot be
  // written at all leaves the others untouched.
  PlotRequest request{func.function->f, operand.lower, operand.upper, operand.n};
  OutputFile out;
  if (!out.open(path)) return cannot_write(out, path);
  for (int i = 0; i < n_images; ++i) {
    if (!images[i].out.open(images[i].path)) return cannot_write(images[i].out, images[i].path);
    if (images[i].format == numeric::ImageFormat::png &&
        toolkit::refuse_terminal(program, images[i].out, "a PNG image") != 0)
      return 1;
  }

  if (data) {
    std::FILE* stream = out.stream();
    if (stream == nullptr) return cannot_write(out, path);
    write_data(stream, request);
    if (!out.commit()) return cannot_write(out, path);
    return 0;
  }
  // function_plot reports nothing, so it writes through a pipe that the
  // output helper drains with checked writes; a script that does not end
  // with its last line is incomplete.
  if (!out.write_by_name(write_plot, &request, "plot(x,y)\n") || !out.commit())
    return cannot_write(out, path);
  if (n_images == 0) return 0;
  return draw_images(request, func, images, n_images, path);
}

}  // namespace

int main(int argc, char** argv) { return etudes::toolkit::run_program(program, argc, argv, run); }
