// Pictures of a plot script: GNU Octave runs the script headless, with the
// gnuplot graphics toolkit, breaks its line at the function's jumps and
// marks them with dots, adds a title, axis labels, ticks at multiples of pi
// where asked, a grid and padded y limits, and prints the figure to PNG or
// SVG files in a scratch folder, both in the same fonts, sizes and colours.
// Internal to the numeric programs: never part of a library.
#ifndef ETUDES_NUMERIC_OCTAVE_FIGURE_H
#define ETUDES_NUMERIC_OCTAVE_FIGURE_H

#include <string_view>

#include "helper_process.h"
#include "plot_marks.h"

namespace etudes::numeric {

// The Debian packages that drawing needs beyond the suite itself: Octave,
// the gnuplot it draws with, and FreeSans, the font family of every text in
// the pictures, PNG and SVG alike.
inline constexpr const char* octave_packages = "octave gnuplot-nox fonts-freefont-otf";

enum class ImageFormat { png, svg };

// What to draw. The texts are shown as they are (no TeX), and must come
// from the program, never from its user: they become Octave strings.
struct FigureRequest {
  const char* script;        // the plot script's name in the scratch folder
  std::string_view title;    // "unknown_function_3: square wave, period 2π"
  std::string_view y_label;  // "unknown_function_3(x)"
  const PlotMarks* marks;    // the jumps, the ticks and the x range; null for none
  bool png;                  // print image.png into the scratch folder
  bool svg;                  // print image.svg into the scratch folder
};

struct FigureResult {
  enum class Status {
    drawn,       // every image asked for is in the scratch folder
    no_octave,   // no octave in PATH
    failed,      // Octave ran but left no image: `detail` says what it said
    not_started  // the wrapper could not be written or Octave not started: errno in `error`
  };
  Status status = Status::not_started;
  int error = 0;
  char detail[256] = {};
};

// The file name of an image of that format in the scratch folder.
const char* image_name(ImageFormat format);

// Writes the wrapper script into `scratch`, which already holds
// request.script, and runs Octave on it there. Whatever Octave and its
// gnuplot make goes with the folder.
FigureResult draw_figure(const toolkit::ScratchFolder& scratch, const FigureRequest& request);

}  // namespace etudes::numeric

#endif
