// Pictures of a plot script: GNU Octave runs the script headless, with the
// gnuplot graphics toolkit, adds a title, axis labels, a grid and padded y
// limits, and prints the figure to PNG or SVG files in a scratch folder.
// Internal to the numeric programs: never part of a library.
#ifndef ETUDES_NUMERIC_OCTAVE_FIGURE_H
#define ETUDES_NUMERIC_OCTAVE_FIGURE_H

#include <string_view>

#include "helper_process.h"

namespace etudes::numeric {

// The Debian packages that drawing needs beyond the suite itself: Octave,
// the gnuplot it draws with, and the font its text renderer falls back to.
inline constexpr const char* octave_packages = "octave gnuplot-nox fonts-freefont-otf";

enum class ImageFormat { png, svg };

struct FigureRequest {
  const char* script;      // the plot script's name in the scratch folder
  std::string_view title;  // the function's name, shown as it is
  bool png;                // print image.png into the scratch folder
  bool svg;                // print image.svg into the scratch folder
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
