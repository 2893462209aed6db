// maze_render as a process: its PNG files are read back with libpng here
// and every pixel checked against a picture drawn in the test (each cell's
// colour, the white margin, the arrows from their corners) and against
// pictures drawn by hand; the colours' luminance, where the arrows stand
// and which way they point; the default scale, bad input, and what it does
// to OUT.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "process.h"

namespace {

using etudes::test::names_in;
using etudes::test::read_file;
using etudes::test::run;
using etudes::test::TempDir;
using etudes::test::write_file;

const std::string mazes = MAZES_DIR;

struct Image {
  bool ok = false;
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, colour_type = -1;  // from the header
  std::vector<png_byte> rgb;            // three bytes per pixel, row after row
};

// Decodes a PNG file's bytes with libpng.
Image decode(const std::string& bytes) {
  Image image;
  // The header chunk comes first: 8 signature bytes, its length and name,
  // then width, height, bit depth and colour type.
  if (bytes.size() < 26 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return image;
  image.bit_depth = static_cast<unsigned char>(bytes[24]);
  image.colour_type = static_cast<unsigned char>(bytes[25]);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return image;
  png.format = PNG_FORMAT_RGB;
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) return image;
  image.width = png.width;
  image.height = png.height;
  image.ok = true;
  return image;
}

struct Rgb {
  png_byte r, g, b;
  bool operator==(const Rgb&) const = default;
};

constexpr Rgb black = {0, 0, 0}, white = {255, 255, 255}, orange = {230, 159, 0}, grey = {128, 128, 128};

// The documented colours.
Rgb colour_of(char cell) {
  switch (cell) {
    case 'X':
      return black;
    case ' ':
      return white;
    case '.':
      return orange;
    default:
      return grey;
  }
}

Rgb pixel(const Image& image, size_t x, size_t y) {
  const png_byte* p = &image.rgb[3 * (y * image.width + x)];
  return {p[0], p[1], p[2]};
}

// Relative luminance as sRGB and WCAG define it: each channel linearised,
// then weighted 0.2126, 0.7152 and 0.0722.
double luminance(Rgb c) {
  auto linear = [](png_byte v) {
    const double u = v / 255.0;
    return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

struct Point {
  double x, y;
};
Point operator+(Point p, Point q) { return {p.x + q.x, p.y + q.y}; }
Point operator*(double k, Point p) { return {k * p.x, k * p.y}; }

struct Triangle {
  Point a, b, c;
};

// Whether p lies in t, on the same side of its three edges.
bool inside(const Triangle& t, Point p) {
  auto cross = [](Point o, Point u, Point v) {
    return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x);
  };
  const double d1 = cross(t.a, t.b, p), d2 = cross(t.b, t.c, p), d3 = cross(t.c, t.a, p);
  return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

// The arrows the manual page describes, by their corners in pixels: one
// at every border cell that holds a space or a '.', in the margin (two
// cells deep), three cells wide at the base. The entrance (the first of
// them in the top row) gets one pointing down into it; every other one an
// arrow pointing out, on the bottom side if it is in the last row, else on
// the left, else the right, else the top.
std::vector<Triangle> arrows(const std::vector<std::string>& lines, size_t scale) {
  const double s = static_cast<double>(scale), m = 2 * s;
  const size_t rows = lines.size(), cols = lines[0].size();
  const size_t entrance = lines[0].find_first_of(" .");
  std::vector<Triangle> found;
  for (size_t r = 0; r < rows; ++r)
    for (size_t c = 0; c < cols; ++c) {
      if (lines[r][c] != ' ' && lines[r][c] != '.') continue;
      Point edge, out;  // the middle of the cell's outer side, and the way out
      const Point across_mid = {m + (c + 0.5) * s, 0}, down_mid = {0, m + (r + 0.5) * s};
      const bool in = r == 0 && c == entrance;
      if (in || (r == 0 && r != rows - 1 && c != 0 && c != cols - 1)) {
        edge = across_mid + Point{0, m}, out = {0, -1};
      } else if (r == rows - 1) {
        edge = across_mid + Point{0, m + rows * s}, out = {0, 1};
      } else if (c == 0) {
        edge = down_mid + Point{m, 0}, out = {-1, 0};
      } else if (c == cols - 1) {
        edge = down_mid + Point{m + cols * s, 0}, out = {1, 0};
      } else {
        continue;  // not on the border
      }
      const Point far = edge + m * out, side = {out.y * 1.5 * s, out.x * 1.5 * s};
      const Point tip = in ? edge : far, base = in ? far : edge;
      found.push_back({tip, base + side, base + -1 * side});
    }
  return found;
}

// The picture of `text` at `scale`, drawn here another way: white, the
// arrows' pixels (those whose centres they cover) orange, then each cell a
// square of its colour inside the margin.
std::vector<Rgb> picture_of(const std::string& text, size_t scale, size_t& width, size_t& height) {
  const auto lines = lines_of(text);
  const size_t m = 2 * scale;
  width = lines[0].size() * scale + 2 * m;
  height = lines.size() * scale + 2 * m;
  std::vector<Rgb> picture(width * height, white);
  for (const Triangle& t : arrows(lines, scale)) {
    const double x0 = std::min({t.a.x, t.b.x, t.c.x}), x1 = std::max({t.a.x, t.b.x, t.c.x});
    const double y0 = std::min({t.a.y, t.b.y, t.c.y}), y1 = std::max({t.a.y, t.b.y, t.c.y});
    for (size_t y = static_cast<size_t>(std::max(0.0, y0)); y < std::min<double>(height, y1); ++y)
      for (size_t x = static_cast<size_t>(std::max(0.0, x0)); x < std::min<double>(width, x1); ++x)
        if (inside(t, {x + 0.5, y + 0.5})) picture[y * width + x] = orange;
  }
  for (size_t r = 0; r < lines.size(); ++r)
    for (size_t c = 0; c < lines[r].size(); ++c)
      for (size_t y = m + r * scale; y < m + (r + 1) * scale; ++y)
        for (size_t x = m + c * scale; x < m + (c + 1) * scale; ++x)
          picture[y * width + x] = colour_of(lines[r][c]);
  return picture;
}

// Whether `image` shows the maze `text` at `scale` pixels per cell side:
// a palette image of two bits per pixel, each pixel as picture_of has it.
testing::AssertionResult shows(const Image& image, const std::string& text, size_t scale) {
  if (!image.ok) return testing::AssertionFailure() << "not a PNG libpng can read";
  if (image.colour_type != PNG_COLOR_TYPE_PALETTE || image.bit_depth != 2)
    return testing::AssertionFailure()
           << "colour type " << image.colour_type << ", depth " << image.bit_depth;
  size_t width, height;
  const auto want = picture_of(text, scale, width, height);
  if (image.width != width || image.height != height)
    return testing::AssertionFailure() << image.width << " x " << image.height << " pixels";
  for (size_t y = 0; y < height; ++y)
    for (size_t x = 0; x < width; ++x) {
      const Rgb p = pixel(image, x, y), w = want[y * width + x];
      if (!(p == w))
        return testing::AssertionFailure()
               << "pixel " << x << "," << y << " is " << int(p.r) << "," << int(p.g) << "," << int(p.b)
               << ", not " << int(w.r) << "," << int(w.g) << "," << int(w.b);
    }
  return testing::AssertionSuccess();
}

// `image` as text, one character per pixel: 'X' black, '-' white, 'o'
// orange, '#' grey, '?' anything else.
std::string drawn(const Image& image) {
  std::string text;
  for (size_t y = 0; y < image.height; ++y) {
    for (size_t x = 0; x < image.width; ++x) {
      const Rgb p = pixel(image, x, y);
      text += p == black ? 'X' : p == white ? '-' : p == orange ? 'o' : p == grey ? '#' : '?';
    }
    text += '\n';
  }
  return text;
}

Image render(const std::string& maze, const std::vector<std::string>& args) {
  etudes::test::RunOptions piped;
  piped.input = maze;
  const auto result = run(MAZE_RENDER_PATH, args, piped);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  return decode(result.out);
}

TEST(MazeRender, DrawsEachCellAsASquareOfItsColour) {
  // Every kind of cell, in rows whose pixels end inside a byte and not;
  // openings in every side, a corner and a second one in the top row.
  const std::string maze = "X .#X\n. X \xff\n \r.XX\n";
  for (size_t scale : {1, 2, 3, 4, 7}) {
    SCOPED_TRACE(scale);
    EXPECT_TRUE(shows(render(maze, {"--scale", std::to_string(scale)}), maze, scale));
  }
  // Mazes of one line or one column, open all round or not at all.
  for (const char* odd : {" \n", "X\n", ".\n", "   \n", " \n \n \n", "     \n     \n     \n",
                          "XXX\nX X\nXXX\n", "X.X\n. .\nX.X\n"}) {
    SCOPED_TRACE(odd);
    for (size_t scale : {1, 3})
      EXPECT_TRUE(shows(render(odd, {"--scale", std::to_string(scale)}), odd, scale));
  }
}

// A small maze with an opening in each side, drawn by hand at scales 1
// and 2: the entrance's arrow points down into it, the exits' out of them.
TEST(MazeRender, MatchesPicturesDrawnByHand) {
  const std::string maze =
      "XX XXXX\n"
      "X  #  X\n"
      "      X\n"
      "X X X  \n"
      "X XXX.X\n";
  EXPECT_EQ(drawn(render(maze, {"--scale", "1"})),
            "---ooo-----\n"
            "----o------\n"
            "--XX-XXXX--\n"
            "-oX--#--X--\n"
            "oo------Xo-\n"
            "-oX-X-X--oo\n"
            "--X-XXXoXo-\n"
            "--ooo-ooo--\n"
            "---o---o---\n");
  EXPECT_EQ(drawn(render(maze, {"--scale", "2"})),
            "------oooooo----------\n"
            "-------oooo-----------\n"
            "--------oo------------\n"
            "----------------------\n"
            "----XXXX--XXXXXXXX----\n"
            "----XXXX--XXXXXXXX----\n"
            "---oXX----##----XX----\n"
            "--ooXX----##----XX----\n"
            "-ooo------------XXo---\n"
            "-ooo------------XXoo--\n"
            "--ooXX--XX--XX----ooo-\n"
            "---oXX--XX--XX----ooo-\n"
            "----XX--XXXXXXooXXoo--\n"
            "----XX--XXXXXXooXXo---\n"
            "----oooooo--oooooo----\n"
            "-----oooo----oooo-----\n"
            "------oo------oo------\n"
            "----------------------\n");
}

// The route must show in greyscale and to colour-blind readers: its
// relative luminance lies well between the walls' and the paths', and
// apart from the grey of other bytes; the margin is light.
TEST(MazeRender, RouteStandsApartInLuminance) {
  const Image image = render("X.# \n", {"--scale", "1"});
  ASSERT_EQ(image.width, 8u);
  const double wall = luminance(pixel(image, 2, 2)), route = luminance(pixel(image, 3, 2)),
               other = luminance(pixel(image, 4, 2)), path = luminance(pixel(image, 5, 2)),
               margin = luminance(pixel(image, 0, 0));
  EXPECT_LT(wall + 0.15, route);
  EXPECT_LT(route + 0.15, path);
  EXPECT_GT(std::abs(route - other), 0.15);
  EXPECT_GT(other, wall + 0.15);
  EXPECT_LT(other + 0.15, path);
  EXPECT_GE(margin, 0.9);
}

// Checked by what a reader sees, not by the drawing rule: at each opening
// of a generated maze, solved or not, the margin holds orange, across the
// opening's middle; the entrance's arrow narrows towards the maze, the
// exit's widens; no other orange stands in the margin.
TEST(MazeRender, ArrowsPointIntoTheEntranceAndOutOfTheExit) {
  const std::string maze = run(MAZE_GENERATE_PATH, {"--seed", "7", "41", "81"}).out;
  etudes::test::RunOptions piped;
  piped.input = maze;
  const std::string solved = run(MAZE_SOLVE_PATH, {}, piped).out;
  const size_t scale = 8, m = 2 * scale, rows = 41, cols = 81;
  const auto lines = lines_of(maze);
  const size_t entrance = lines.front().find(' '), exit = lines.back().find(' ');
  ASSERT_NE(entrance, std::string::npos);
  ASSERT_NE(exit, std::string::npos);
  for (const std::string* text : {&maze, &solved}) {
    const Image image = render(*text, {"--scale", std::to_string(scale)});
    ASSERT_EQ(image.height, rows * scale + 2 * m);
    // Orange pixels in margin row y: how many, and their mean x.
    auto orange_in = [&](size_t y, double& mean) {
      size_t n = 0;
      double sum = 0;
      for (size_t x = 0; x < image.width; ++x)
        if (pixel(image, x, y) == orange) ++n, sum += x + 0.5;
      mean = n > 0 ? sum / n : -1;
      return n;
    };
    const double entrance_middle = m + (entrance + 0.5) * scale, exit_middle = m + (exit + 0.5) * scale;
    double mean;
    const size_t top_outer = orange_in(0, mean);
    EXPECT_EQ(mean, entrance_middle);
    const size_t top_inner = orange_in(m - 2, mean);
    EXPECT_EQ(mean, entrance_middle);
    EXPECT_GT(top_outer, top_inner);
    EXPECT_GT(top_inner, 0u);
    const size_t bottom_inner = orange_in(m + rows * scale, mean);
    EXPECT_EQ(mean, exit_middle);
    const size_t bottom_outer = orange_in(image.height - 2, mean);
    EXPECT_EQ(mean, exit_middle);
    EXPECT_GT(bottom_inner, bottom_outer);
    EXPECT_GT(bottom_outer, 0u);
    // Nothing orange in the margin farther than a cell and a half from the
    // opening's middle, nor beside the maze.
    for (size_t y = 0; y < image.height; ++y)
      for (size_t x = 0; x < image.width; ++x) {
        const bool in_margin = y < m || y >= m + rows * scale || x < m || x >= m + cols * scale;
        if (!in_margin || !(pixel(image, x, y) == orange)) continue;
        const double middle = y < m ? entrance_middle : y >= m + rows * scale ? exit_middle : -1e9;
        ASSERT_LE(std::abs(x + 0.5 - middle), 1.5 * scale) << "orange at " << x << "," << y;
      }
  }
}

TEST(MazeRender, DefaultScaleKeepsTheLongerSideWithin1024Pixels) {
  // The longer side counts its margin, two cells at each end.
  struct {
    size_t rows, cols, scale;
  } cases[] = {
      {3, 5, 113},    // 1024 / 9
      {1, 1, 204},    // a single cell: 1024 / 5
      {508, 100, 2},  // 1024 rows of pixels
      {100, 509, 1},  // 1026 would pass
      {1025, 3, 1},   // too tall for even 1: at least 1
      {3, 2000, 1},
  };
  for (auto c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    std::string maze;
    for (size_t r = 0; r < c.rows; ++r) {
      std::string line(c.cols, 'X');
      for (size_t k = r % 2; k < c.cols; k += 3) line[k] = ' ';
      maze += line + "\n";
    }
    EXPECT_TRUE(shows(render(maze, {}), maze, c.scale));
  }
}

TEST(MazeRender, DrawsSolvedAndExampleMazes) {
  // maze_generate | maze_solve | maze_render, the route in orange.
  const std::string maze = run(MAZE_GENERATE_PATH, {"--seed", "7", "41", "81"}).out;
  etudes::test::RunOptions piped;
  piped.input = maze;
  const std::string solved = run(MAZE_SOLVE_PATH, {}, piped).out;
  ASSERT_NE(solved.find('.'), std::string::npos);
  piped.input = solved;
  auto result = run(MAZE_RENDER_PATH, {"--scale", "8", "-", "-"}, piped);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(shows(decode(result.out), solved, 8));
  // The README's picture is this pipeline's.
  EXPECT_TRUE(shows(decode(read_file(DOCS_DIR "/maze.png")), solved, 8));

  for (const char* file :
       {"example.txt", "branch.txt", "corridor.txt", "tall.txt", "maze_21x41.txt", "maze_51x51.txt",
        "maze_201x201.txt", "backtracker_41x81.txt", "sidewinder_21x41.txt"}) {
    SCOPED_TRACE(file);
    TempDir dir;
    const std::string text = read_file(mazes + "/" + file);
    result = run(MAZE_RENDER_PATH, {"--scale", "2", mazes + "/" + file, dir.file("out.png")});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(shows(decode(read_file(dir.file("out.png"))), text, 2));
  }
}

TEST(MazeRender, BadInput) {
  TempDir dir;
  write_file(dir.file("ragged"), "X X\nX  X\n");
  const std::string hint =
      "\nUsage: maze_render [--scale N] [IN [OUT]]\nTry 'maze_render --help' for more information.\n";
  auto column_of = [](size_t walls) {
    std::string column;
    for (size_t i = 0; i < walls; ++i) column += "X\n";
    return column;
  };
  auto bad_scale = [](const std::string& text) {
    return "maze_render: invalid scale '" + text + "': a whole number of at least 1 is needed\n";
  };
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string in;
    std::string err;
    int status;
  } cases[] = {
      {"an empty file", {}, "", "maze_render: cannot load standard input: empty file\n", 1},
      {"an empty line", {}, "X\n\nX\n", "maze_render: cannot load standard input: line 2 is empty\n", 1},
      {"no newline at the end",
       {},
       "XX\nXX",
       "maze_render: cannot load standard input: line 2 does not end with a newline\n",
       1},
      {"a ragged file",
       {dir.file("ragged")},
       "",
       "maze_render: cannot load '" + dir.file("ragged") + "': line 2 has 4 cells, line 1 has 3\n",
       1},
      {"a missing file",
       {dir.file("nope")},
       "",
       "maze_render: cannot open '" + dir.file("nope") + "': No such file or directory\n",
       1},
      {"a directory", {dir.path()}, "", "maze_render: cannot open '" + dir.path() + "': Is a directory\n", 1},
      {"scale 0", {"--scale", "0"}, "X\n", bad_scale("0"), 2},
      {"a negative scale", {"--scale", "-2"}, "X\n", bad_scale("-2"), 2},
      {"a signed scale", {"--scale", "+-2"}, "X\n", bad_scale("+-2"), 2},
      {"a fractional scale", {"--scale", "1.5"}, "X\n", bad_scale("1.5"), 2},
      {"an empty scale", {"--scale="}, "X\n", bad_scale(""), 2},
      {"no scale", {"--scale"}, "X\n", "maze_render: option '--scale' requires an argument" + hint, 2},
      {"an extra operand", {"a", "b", "c"}, "", "maze_render: extra operand 'c'" + hint, 2},
      // Whole numbers, but PNG counts pixels in 31 bits.
      {"a side past 2^31 - 1 pixels",
       {"--scale", "429496730"},
       "XXXXX\n",
       "maze_render: cannot render standard input: at 429496730 pixels per cell, its 5-cell side, 9 cells "
       "with the margin, passes PNG's limit of 2147483647 pixels\n",
       1},
      // 46337 cells and the margin's 4, of 46340 pixels, are 2147441940:
      // within the limit, so drawn, until the first failed write stops it.
      {"a side at PNG's limit",
       {"--scale", "46340", "-", "/dev/full"},
       column_of(46337),
       "maze_render: cannot write '/dev/full': No space left on device\n",
       1},
      // One cell more passes it, by the margin.
      {"a side past PNG's limit by the margin",
       {"--scale", "46340", "-", "/dev/full"},
       column_of(46338),
       "maze_render: cannot render standard input: at 46340 pixels per cell, its 46338-cell side, 46342 "
       "cells "
       "with the margin, passes PNG's limit of 2147483647 pixels\n",
       1},
      {"a scale past any count",
       {"--scale", "99999999999999999999999"},
       "X\n",
       "maze_render: cannot render standard input: at 18446744073709551615 pixels per cell, its 1-cell side, "
       "5 cells with the margin, passes PNG's limit of 2147483647 pixels\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    etudes::test::RunOptions piped;
    piped.input = c.in;
    auto result = run(MAZE_RENDER_PATH, c.args, piped);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(MazeRender, WritesOutWholeOrNotAtAll) {
  TempDir dir;
  const std::string maze = read_file(mazes + "/example.txt");
  write_file(dir.file("ragged"), "X X\nX  X\n");
  write_file(dir.file("out.png"), "old\n");
  // Bad input leaves OUT as it was, and no new file.
  for (const char* out : {"out.png", "new.png"}) {
    SCOPED_TRACE(out);
    auto result = run(MAZE_RENDER_PATH, {dir.file("ragged"), dir.file(out)});
    EXPECT_EQ(result.status, 1);
  }
  EXPECT_EQ(read_file(dir.file("out.png")), "old\n");
  EXPECT_EQ(names_in(dir.path()).size(), 2u);

  auto result = run(MAZE_RENDER_PATH, {"--scale", "3", mazes + "/example.txt", dir.file("out.png")});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(shows(decode(read_file(dir.file("out.png"))), maze, 3));
}

}  // namespace
