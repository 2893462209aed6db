// maze_render as a process: its PNG files are read back with libpng here
// and every pixel checked against the colour of its cell; the default
// scale, bad input, and what it does to OUT.
#include <gtest/gtest.h>
#include <png.h>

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

// The documented colours.
Rgb colour_of(char cell) {
  switch (cell) {
    case 'X':
      return {0, 0, 0};
    case ' ':
      return {255, 255, 255};
    case '.':
      return {230, 0, 0};
    default:
      return {128, 128, 128};
  }
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

// Whether `image` shows the maze `text` at `scale` pixels per cell side:
// a palette image of two bits per pixel, each pixel the colour of its cell.
testing::AssertionResult shows(const Image& image, const std::string& text, size_t scale) {
  if (!image.ok) return testing::AssertionFailure() << "not a PNG libpng can read";
  if (image.colour_type != PNG_COLOR_TYPE_PALETTE || image.bit_depth != 2)
    return testing::AssertionFailure()
           << "colour type " << image.colour_type << ", depth " << image.bit_depth;
  const auto lines = lines_of(text);
  if (image.height != lines.size() * scale || image.width != lines[0].size() * scale)
    return testing::AssertionFailure() << image.width << " x " << image.height << " pixels";
  for (size_t y = 0; y < image.height; ++y)
    for (size_t x = 0; x < image.width; ++x) {
      const png_byte* p = &image.rgb[3 * (y * image.width + x)];
      const Rgb want = colour_of(lines[y / scale][x / scale]);
      if (!(Rgb{p[0], p[1], p[2]} == want))
        return testing::AssertionFailure()
               << "pixel " << x << "," << y << " is " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    }
  return testing::AssertionSuccess();
}

TEST(MazeRender, DrawsEachCellAsASquareOfItsColour) {
  // Every kind of cell, in rows whose pixels end inside a byte and not.
  const std::string maze = "X .#X\n. X \xff\n \r.XX\n";
  for (size_t scale : {1, 2, 3, 4, 7}) {
    SCOPED_TRACE(scale);
    etudes::test::RunOptions piped;
    piped.input = maze;
    auto result = run(MAZE_RENDER_PATH, {"--scale", std::to_string(scale)}, piped);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(shows(decode(result.out), maze, scale));
  }
}

TEST(MazeRender, DefaultScaleKeepsTheLongerSideWithin1024Pixels) {
  struct {
    size_t rows, cols, scale;
  } cases[] = {
      {3, 5, 204},    // 1024 / 5
      {1, 1, 1024},   // a single cell
      {512, 100, 2},  // 1024 rows of pixels
      {100, 513, 1},  // 1026 would pass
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
    etudes::test::RunOptions piped;
    piped.input = maze;
    auto result = run(MAZE_RENDER_PATH, {}, piped);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(shows(decode(result.out), maze, c.scale));
  }
}

TEST(MazeRender, DrawsSolvedAndExampleMazes) {
  // maze_generate | maze_solve | maze_render, the route in red.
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
      {"a signed scale", {"--scale", "+2"}, "X\n", bad_scale("+2"), 2},
      {"a fractional scale", {"--scale", "1.5"}, "X\n", bad_scale("1.5"), 2},
      {"an empty scale", {"--scale="}, "X\n", bad_scale(""), 2},
      {"no scale", {"--scale"}, "X\n", "maze_render: option '--scale' requires an argument" + hint, 2},
      {"an extra operand", {"a", "b", "c"}, "", "maze_render: extra operand 'c'" + hint, 2},
      // Whole numbers, but PNG counts pixels in 31 bits.
      {"a side past 2^31 - 1 pixels",
       {"--scale", "429496730"},
       "XXXXX\n",
       "maze_render: cannot render standard input: at 429496730 pixels per cell, its 5-cell side passes "
       "PNG's "
       "limit of 2147483647 pixels\n",
       1},
      // 46341 cells of 46340 pixels are 2147441940: within the limit, so
      // drawn, until the first failed write stops it.
      {"a side at PNG's limit",
       {"--scale", "46340", "-", "/dev/full"},
       [] {
         std::string column;
         for (int i = 0; i < 46341; ++i) column += "X\n";
         return column;
       }(),
       "maze_render: cannot write '/dev/full': No space left on device\n",
       1},
      {"a scale past any count",
       {"--scale", "99999999999999999999999"},
       "X\n",
       "maze_render: cannot render standard input: at 18446744073709551615 pixels per cell, its 1-cell side "
       "passes PNG's limit of 2147483647 pixels\n",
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
