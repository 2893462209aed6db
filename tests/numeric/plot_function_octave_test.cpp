// plot_function drawing with GNU Octave itself: the PNG decoded with
// libpng, the SVG read as text. Skipped where Octave is not installed; the
// Debian packages octave, gnuplot-nox and fonts-freefont-otf enable it.
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace {

using etudes::test::read_file;
using etudes::test::run;
using etudes::test::TempDir;

bool octave_installed() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string d; std::getline(dirs, d, ':');)
    if (access(((d.empty() ? "." : d) + "/octave").c_str(), X_OK) == 0) return true;
  return false;
}

struct Rgb {
  int r, g, b;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;  // row by row
  const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Decodes a PNG file into 8-bit RGB, whatever its colour type and depth.
bool decode_png(const std::string& path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
    picture.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  return true;
}

// Octave's first line colour is a clear blue; the frame (thin, so
// mid-grey once smoothed), the text and the ticks are grey to black; the
// grid is a lighter grey.
bool line_blue(const Rgb& p) { return p.b > 120 && p.b > p.r + 80; }
bool dark(const Rgb& p) { return p.r < 200 && std::abs(p.r - p.g) < 10 && std::abs(p.g - p.b) < 10; }

TEST(PlotFunctionOctave, DrawsAPngAndAnSvgAPersonCanRead) {
  if (!octave_installed())
    GTEST_SKIP() << "GNU Octave is not installed: the Debian packages octave gnuplot-nox fonts-freefont-otf "
                    "enable this test";
  TempDir dir;
  etudes::test::RunOptions slow;
  slow.timeout_seconds = 300;
  const auto r = run(PLOT_FUNCTION_PATH,
                     {"--png", dir.file("step.png"), "--svg", dir.file("step.svg"), "heaviside_step_function",
                      "-1", "1", "400", dir.file("step.m")},
                     slow);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  Picture picture;
  ASSERT_TRUE(decode_png(dir.file("step.png"), picture));
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 480);
  // The frame: the rows that are dark across half the picture's width.
  int frame_top = -1, frame_bottom = -1, line_top = -1, line_bottom = -1, dark_above_frame = 0;
  for (int y = 0; y < picture.height; ++y) {
    int dark_pixels = 0;
    bool blue = false;
    for (int x = 0; x < picture.width; ++x) {
      dark_pixels += dark(picture.at(x, y));
      blue = blue || line_blue(picture.at(x, y));
    }
    if (2 * dark_pixels > picture.width) {
      if (frame_top < 0) frame_top = y;
      frame_bottom = y;
    }
    if (blue) {
      if (line_top < 0) line_top = y;
      line_bottom = y;
    }
    if (frame_top < 0) dark_above_frame += dark_pixels;
  }
  ASSERT_GE(frame_top, 0) << "no frame";
  ASSERT_GE(line_top, 0) << "no line";
  EXPECT_GT(dark_above_frame, 100) << "no title";
  // The step's flat parts, at 0 and 1, keep away from the frame: 5% of the
  // height between the frame's lines is about 17 pixels.
  const int pad = (frame_bottom - frame_top) / 40;
  EXPECT_GT(line_top, frame_top + pad) << "the line at 1 sits on the frame";
  EXPECT_LT(line_bottom, frame_bottom - pad) << "the line at 0 sits on the frame";
  // And the line spans the plot: it is the step, not a dot.
  EXPECT_GT(line_bottom - line_top, (frame_bottom - frame_top) / 2);

  const std::string svg = read_file(dir.file("step.svg"));
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  // No TeX: the underscores stay in the title, no subscripts.
  EXPECT_NE(svg.find(">heaviside_step_function<"), std::string::npos) << svg.substr(0, 2000);
}

}  // namespace
