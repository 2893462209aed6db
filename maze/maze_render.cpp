// maze_render [--scale N] [IN [OUT]]
// Draws a maze text file as a PNG image: one square of N x N pixels per
// cell, a wall "X" black, a path (space) white, a route cell "." red, any
// other byte grey. IN and OUT default to, and "-" names, the standard
// streams; a file OUT is replaced only once the image is complete.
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
                             "red and any other byte grey. IN and OUT default to standard input and\n"
                             "output; '-' names them too.\n"
                             "\n"
                             "      --scale N  pixels per cell side, a whole number of at least 1\n"
                             "                   (default: the largest that keeps the longer side of\n"
                             "                   the image within 1024 pixels, and at least 1)\n"
                             "      --help     display this help and exit\n"
                             "      --version  output version information and exit\n"};

// The palette, in the order of the indices that the cells map to.
enum Colour : uint8_t { black, white, red, grey };
constexpr png_color palette[] = {{0, 0, 0}, {255, 255, 255}, {230, 0, 0}, {128, 128, 128}};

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
    of[static_cast<uint8_t>('.')] = red;
  }
};
constexpr ColourTable colours;

// Packs one line of cells into a row of 2-bit pixels, `scale` pixels per
// cell, the first pixel in the byte's high bits (PNG's order).
void pack_row(const char* cells, size_t cols, size_t scale, png_byte* row) {
  const auto* c = reinterpret_cast<const unsigned char*>(cells);
  if (scale == 1) {
    size_t i = 0;
    for (; i + 4 <= cols; i += 4)
      *row++ = static_cast<png_byte>(colours.of[c[i]] << 6 | colours.of[c[i + 1]] << 4 |
                                     colours.of[c[i + 2]] << 2 | colours.of[c[i + 3]]);
    if (i < cols) {
      unsigned byte = 0;
      for (unsigned k = 0; k < 4; ++k) byte = byte << 2 | (i + k < cols ? colours.of[c[i + k]] : 0u);
      *row = static_cast<png_byte>(byte);
    }
    return;
  }
  unsigned byte = 0, filled = 0;
  for (size_t i = 0; i < cols; ++i) {
    const unsigned colour = colours.of[c[i]];
    for (size_t k = 0; k < scale; ++k) {
      byte = byte << 2 | colour;
      if (++filled == 4) {
        *row++ = static_cast<png_byte>(byte);
        byte = 0;
        filled = 0;
      }
    }
  }
  if (filled > 0) *row = static_cast<png_byte>(byte << (2 * (4 - filled)));
}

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
bool write_png(Sink& sink, const MazeText& maze, size_t scale, png_uint_32 width, png_uint_32 height) {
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
  const size_t stride = maze.cols() + 1;
  for (size_t r = 0; r < maze.rows(); ++r) {
    pack_row(maze.bytes() + r * stride, maze.cols(), scale, row);
    for (size_t k = 0; k < scale; ++k) png_write_row(png, row);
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
  if (scale == 0) scale = longer < default_longer_side ? default_longer_side / longer : 1;
  // PNG counts pixels in 31 bits.
  if (scale > PNG_UINT_31_MAX / longer) {
    return fail(program,
                "cannot render %s: at %zu pixels per cell, its %zu-cell side passes PNG's limit of %u pixels",
                quoted(in_path).c_str(), scale, longer, static_cast<unsigned>(PNG_UINT_31_MAX));
  }
  const auto width = static_cast<png_uint_32>(maze.cols() * scale);
  const auto height = static_cast<png_uint_32>(maze.rows() * scale);

  Sink sink{out.stream()};
  if (sink.stream == nullptr) return toolkit::output_failed(program, out, out_path);
  if (write_png(sink, maze, scale, width, height) && out.commit()) return 0;
  if (sink.write_error == ENOMEM)
    return fail(program, "cannot render %s: out of memory", quoted(in_path).c_str());
  if (sink.write_error == 0 && sink.message[0] != '\0')
    return fail(program, "cannot render %s: %s", quoted(in_path).c_str(), sink.message);
  if (sink.write_error != 0) errno = sink.write_error;
  return toolkit::output_failed(program, out, out_path);
}

}  // namespace

int main(int argc, char** argv) { return etudes::toolkit::run_program(program, argc, argv, run); }
