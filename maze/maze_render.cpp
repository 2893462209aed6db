// maze_render [--scale N] [IN [OUT]]
// Draws a maze text file as a PNG image: one square of N x N pixels per
// cell, a wall "X" black, a path (space) white, a route cell "." orange, any
// other byte grey, inside a white margin two cells wide, where an orange
// arrow points into the entrance and one out of every exit. IN and OUT
// default to, and "-" names, the standard streams; a file OUT is replaced
// only once the image is complete.
#include <errno.h>
#include <png.h>
#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "maze_text.h"
#include "operands.h"
#include "options.h"
#include "output_file.h"
#include "program.h"

namespace {

namespace toolkit = etudes::toolkit;
using etudes::maze::MazeText;
using toolkit::fail;
using toolkit::OutputFile;
using toolkit::Program;
using toolkit::quoted;

constexpr Program program = {"maze_render", "[--scale N] [IN [OUT]]",
                             "Draw the maze text file IN as a PNG image in OUT: one square of N x N\n"
                             "pixels per cell, a wall 'X' black, a path (space) white, a route cell '.'\n"
                             "orange and any other byte grey, inside a white margin two cells wide.\n"
                             "In the margin an orange arrow points into the entrance (the first path or\n"
                             "route cell of the top row) and one out of every other opening of the\n"
                             "border. IN and OUT default to standard input and output; '-' names them\n"
                             "too.\n"
                             "\n"
                             "      --scale N  pixels per cell side, a whole number of at least 1\n"
                             "                   (default: the largest that keeps the longer side of\n"
                             "                   the image, margin included, within 1024 pixels, and\n"
                             "                   at least 1; give a large maze 2 or more to see it)\n"
                             "      --help     display this help and exit\n"
                             "      --version  output version information and exit\n"};

// The palette, in the order of the indices that the cells map to. The
// route's orange (Okabe and Ito's colour-blind-safe palette) lies between
// black and white in luminance, apart from the grey, so that it shows in
// greyscale and to colour-blind readers.
enum Colour : uint8_t { black, white, orange, grey };
constexpr png_color palette[] = {{0, 0, 0}, {255, 255, 255}, {230, 159, 0}, {128, 128, 128}};

// The white margin around the maze, in cells on each side.
constexpr long margin_cells = 2;

constexpr size_t default_longer_side = 1024;

// Images up to this many bytes of pixel data are compressed hard (they are
// quick anyway); bigger ones fast, at zlib level 1.
constexpr size_t small_image_bytes = size_t{4} << 20;

struct ColourTable {
  uint8_t of[256];
  constexpr ColourTable() : of() {
    for (int b = 0; b < 256; ++b) of[b] = grey;
    of[static_cast<uint8_t>('X')] = black;
    of[static_cast<uint8_t>(' ')] = white;
    of[static_cast<uint8_t>('.')] = orange;
  }
};
constexpr ColourTable colours;

// Appends 2-bit pixels to a row, the first pixel in a byte's high bits
// (PNG's order).
class RowWriter {
 public:
  explicit RowWriter(png_byte* row) : at_(row) {}

  void put(unsigned colour) {
    byte_ = byte_ << 2 | colour;
    if (++filled_ == 4) {
      *at_++ = static_cast<png_byte>(byte_);
      byte_ = 0;
      filled_ = 0;
    }
  }

  // `n` pixels of one colour, whole bytes at once.
  void put(unsigned colour, size_t n) {
    for (; n > 0 && filled_ != 0; --n) put(colour);
    if (n >= 4) {
      memset(at_, static_cast<int>(colour * 0x55u), n / 4);
      at_ += n / 4;
      n %= 4;
    }
    for (; n > 0; --n) put(colour);
  }

  // One pixel for each of `n` cells, four cells to a byte once the row
  // has reached a byte's start.
  void put_cells(const unsigned char* c, size_t n) {
    for (; n > 0 && filled_ != 0; --n) put(colours.of[*c++]);
    // A local pointer: stores through a byte pointer could change at_.
    png_byte* at = at_;
    for (; n >= 4; n -= 4, c += 4)
      *at++ = static_cast<png_byte>(colours.of[c[0]] << 6 | colours.of[c[1]] << 4 | colours.of[c[2]] << 2 |
                                    colours.of[c[3]]);
    at_ = at;
    for (; n > 0; --n) put(colours.of[*c++]);
  }

  // Pads the last byte's low bits with zeros.
  void finish() {
    if (filled_ > 0) *at_ = static_cast<png_byte>(byte_ << (2 * (4 - filled_)));
  }

 private:
  png_byte* at_;
  unsigned byte_ = 0, filled_ = 0;
};

enum class Side : uint8_t { top, bottom, left, right };
enum class Arrow : uint8_t { none, inward, outward };

// Whether a pixel of the margin lies in the arrow beside an opening:
// `depth` pixels out from the maze (0: touching it), `along` pixels on from
// the first pixel of the opening's cell. The arrow is a triangle as deep as
// the margin and three cells wide at its base, centred on the opening; an
// arrow pointing in has its base on the margin's outer edge and its tip at
// the opening, one pointing out the reverse. A pixel counts by its centre;
// in these units (the distances times 4 * margin_cells, and twice the
// distance from the tip) one side is even and the other odd, so no centre
// lies on an edge.
bool in_arrow(Arrow arrow, long depth, long along, long scale) {
  if (arrow == Arrow::none) return false;
  const long from_middle = 2 * margin_cells * (2 * along + 1 - scale);
  const long from_tip = arrow == Arrow::inward ? 2 * depth + 1 : 2 * margin_cells * scale - 2 * depth - 1;
  return labs(from_middle) <= 3 * from_tip;
}

// Rounds a / b down, for b > 0.
long floor_div(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The image: the maze's cells in the middle, the margin around them, and
// the arrows at the openings (the border cells that hold a path or the
// route). The entrance is the first of them in the top row, the one where
// maze_solve starts; every other opening is an exit, its arrow on the
// bottom side if it lies in the last row, else on the left or right side,
// else on the top.
class Picture {
 public:
  Picture(const MazeText& maze, size_t scale)
      : cells_(reinterpret_cast<const unsigned char*>(maze.bytes())),
        rows_(static_cast<long>(maze.rows())),
        cols_(static_cast<long>(maze.cols())),
        scale_(static_cast<long>(scale)),
        margin_(margin_cells * scale_) {
    for (long c = 0; c < cols_; ++c)
      if (open(0, c)) {
        entrance_ = c;
        break;
      }
  }

  size_t width() const { return static_cast<size_t>(cols_ * scale_ + 2 * margin_); }
  size_t height() const { return static_cast<size_t>(rows_ * scale_ + 2 * margin_); }

  // Whether pixel row `y` is pixel row `y - 1` again: within one line of
  // cells, when no arrow lies in the margin beside it.
  bool repeats_row(long y) const {
    const long line = floor_div(y - margin_, scale_);
    return line >= 0 && line < rows_ && (y - margin_) % scale_ != 0 && !arrows_near(Side::left, line) &&
           !arrows_near(Side::right, line);
  }

  // Packs pixel row `y` of the image into `row`.
  void pack_row(long y, png_byte* row) const {
    RowWriter out(row);
    const long line = floor_div(y - margin_, scale_);
    put_margin(out, line, -margin_cells, 0, y);
    if (line >= 0 && line < rows_) {
      const unsigned char* cells = cells_ + line * (cols_ + 1);
      if (scale_ == 1)
        out.put_cells(cells, static_cast<size_t>(cols_));
      else
        for (long c = 0; c < cols_; ++c) out.put(colours.of[cells[c]], static_cast<size_t>(scale_));
    } else {
      put_margin(out, line, 0, cols_, y);
    }
    put_margin(out, line, cols_, cols_ + margin_cells, y);
    out.finish();
  }

 private:
  bool open(long line, long col) const {
    const unsigned char cell = cells_[line * (cols_ + 1) + col];
    return cell == ' ' || cell == '.';
  }

  // The arrow beside cell `i` of a side (a column of the top or bottom
  // side, a line of the left or right), none for an `i` past the side.
  Arrow arrow(Side side, long i) const {
    const bool across = side == Side::top || side == Side::bottom;
    if (i < 0 || i >= (across ? cols_ : rows_)) return Arrow::none;
    const long line = side == Side::top ? 0 : side == Side::bottom ? rows_ - 1 : i;
    const long col = across ? i : side == Side::left ? 0 : cols_ - 1;
    if (!open(line, col)) return Arrow::none;
    if (line == 0 && col == entrance_) return side == Side::top ? Arrow::inward : Arrow::none;
    const Side exit_side = line == rows_ - 1  ? Side::bottom
                           : col == 0         ? Side::left
                           : col == cols_ - 1 ? Side::right
                                              : Side::top;
    return exit_side == side ? Arrow::outward : Arrow::none;
  }

  // An arrow reaches one cell to each side of its own.
  bool arrows_near(Side side, long i) const {
    return arrow(side, i - 1) != Arrow::none || arrow(side, i) != Arrow::none ||
           arrow(side, i + 1) != Arrow::none;
  }

  // Whether an arrow may reach the margin's square at `line`, `col`
  // (counted in cells from the maze's first, so negative before it).
  bool arrow_may_reach(long line, long col) const {
    return ((line < 0 || line >= rows_) && arrows_near(line < 0 ? Side::top : Side::bottom, col)) ||
           ((col < 0 || col >= cols_) && arrows_near(col < 0 ? Side::left : Side::right, line));
  }

  // The margin's squares from column `c0` to `c1` (not included) of pixel
  // row `y`, which lies in line `line`: white, or pixel by pixel where an
  // arrow may reach.
  void put_margin(RowWriter& out, long line, long c0, long c1, long y) const {
    for (long c = c0; c < c1; ++c) {
      if (!arrow_may_reach(line, c)) {
        out.put(white, static_cast<size_t>(scale_));
        continue;
      }
      for (long x = margin_ + c * scale_; x < margin_ + (c + 1) * scale_; ++x) out.put(margin_colour(x, y));
    }
  }

  // The colour of the margin's pixel (x, y): orange in an arrow, white
  // elsewhere. Only the arrows beside the three nearest cells can reach it.
  unsigned margin_colour(long x, long y) const {
    const long bottom = margin_ + rows_ * scale_, right = margin_ + cols_ * scale_;
    if (y < margin_ || y >= bottom) {
      const Side side = y < margin_ ? Side::top : Side::bottom;
      const long depth = y < margin_ ? margin_ - 1 - y : y - bottom;
      const long near = floor_div(x - margin_, scale_);
      for (long c = near - 1; c <= near + 1; ++c)
        if (in_arrow(arrow(side, c), depth, x - margin_ - c * scale_, scale_)) return orange;
    }
    if (x < margin_ || x >= right) {
      const Side side = x < margin_ ? Side::left : Side::right;
      const long depth = x < margin_ ? margin_ - 1 - x : x - right;
      const long near = floor_div(y - margin_, scale_);
      for (long r = near - 1; r <= near + 1; ++r)
        if (in_arrow(arrow(side, r), depth, y - margin_ - r * scale_, scale_)) return orange;
    }
    return white;
  }

  const unsigned char* cells_;
  long rows_, cols_, scale_, margin_;
  long entrance_ = -1;  // its column; -1: no opening in the top row
};

// Where libpng writes, and what went wrong if it stopped.
struct Sink {
  FILE* stream;
  int write_error = 0;     // errno of a failed write
  char message[200] = "";  // libpng's own complaint otherwise
};

void write_bytes(png_structp png, png_bytep data, size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  if (fwrite(data, 1, length, sink->stream) != length) {
    sink->write_error = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
  }
}

void flush_nothing(png_structp) {}  // the stream is flushed once, at the end

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Writes the image; false when libpng stopped (the reason in `sink`), or
// when memory for a row ran out (sink->write_error is then ENOMEM). Holds
// nothing with a destructor, as libpng leaves by longjmp.
bool write_png(Sink& sink, const Picture& picture) {
  const auto width = static_cast<png_uint_32>(picture.width());
  const auto height = static_cast<png_uint_32>(picture.height());
  const size_t row_bytes = (static_cast<size_t>(width) + 3) / 4;
  png_byte* const row = static_cast<png_byte*>(malloc(row_bytes));
  if (row == nullptr) {
    sink.write_error = ENOMEM;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    free(row);
    sink.write_error = ENOMEM;
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    free(row);
    return false;
  }
  png_set_write_fn(png, &sink, write_bytes, flush_nothing);
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_IHDR(png, info, width, height, 2, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 4);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, row_bytes * height <= small_image_bytes ? 9 : 1);
  png_write_info(png, info);
  for (long y = 0; y < static_cast<long>(height); ++y) {
    if (!picture.repeats_row(y)) picture.pack_row(y, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  free(row);
  return true;
}

// Reads a whole number of at least 1; false for anything else. A number
// too large to hold stands for SIZE_MAX, beyond any image: it is refused
// for its size.
bool parse_scale(const char* text, size_t& value) {
  uint64_t n = 0;
  const toolkit::Digits read = toolkit::parse_digits(text, SIZE_MAX, n);
  if (read == toolkit::Digits::not_digits) return false;
  value = static_cast<size_t>(n);
  return n >= 1;
}

int run(int argc, char** argv) {
  const char* scale_text = nullptr;
  const option options[] = {{"scale", required_argument, nullptr, 's'}, {nullptr, 0, nullptr, 0}};
  const int first =
      toolkit::parse_options(program, argc, argv, options, [&](int, const char* arg) { scale_text = arg; });
  size_t scale = 0;  // 0: the default
  if (scale_text != nullptr && !parse_scale(scale_text, scale)) {
    fail(program, "invalid scale '%s': a whole number of at least 1 is needed", scale_text);
    return 2;
  }
  if (argc - first > 2) toolkit::usage_error(program, "extra operand '%s'", argv[first + 2]);
  const char* in_path = first < argc ? argv[first] : "-";
  const char* out_path = first + 1 < argc ? argv[first + 1] : "-";

  // OUT is made ready first, so that a run that cannot write it stops
  // before any work; it is replaced only once complete.
  OutputFile out;
  if (!out.open(out_path)) return toolkit::output_failed(program, out, out_path);
  if (toolkit::refuse_terminal(program, out, "a PNG image") != 0) return 1;

  MazeText maze;
  if (!maze.load(program, in_path)) return 1;
  const size_t longer = maze.rows() > maze.cols() ? maze.rows() : maze.cols();
  const size_t framed = longer + 2 * margin_cells;  // cells across the image's longer side
  if (scale == 0) scale = framed < default_longer_side ? default_longer_side / framed : 1;
  // PNG counts pixels in 31 bits.
  if (scale > PNG_UINT_31_MAX / framed) {
    return fail(program,
                "cannot render %s: at %zu pixels per cell, its %zu-cell side, %zu cells with the margin, "
                "passes PNG's limit of %u pixels",
                quoted(in_path).c_str(), scale, longer, framed, static_cast<unsigned>(PNG_UINT_31_MAX));
  }

  Sink sink{out.stream()};
  if (sink.stream == nullptr) return toolkit::output_failed(program, out, out_path);
  if (write_png(sink, Picture(maze, scale)) && out.commit()) return 0;
  if (sink.write_error == ENOMEM)
    return fail(program, "cannot render %s: out of memory", quoted(in_path).c_str());
  if (sink.write_error == 0 && sink.message[0] != '\0')
    return fail(program, "cannot render %s: %s", quoted(in_path).c_str(), sink.message);
  if (sink.write_error != 0) errno = sink.write_error;
  return toolkit::output_failed(program, out, out_path);
}

}  // namespace

int main(int argc, char** argv) { return etudes::toolkit::run_program(program, argc, argv, run); }
