// plot_function drawing with GNU Octave itself: the PNG decoded with
// libpng, the SVG read as text. Skipped where Octave is not installed; the
// Debian packages octave, gnuplot-nox and fonts-freefont-otf enable it.
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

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

// Runs plot_function with the real Octave on args, both images into dir.
etudes::test::RunResult draw(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"--png", dir.file("p.png"), "--svg", dir.file("p.svg")};
  all.insert(all.end(), args.begin(), args.end());
  all.push_back(dir.file("p.m"));
  etudes::test::RunOptions slow;
  slow.timeout_seconds = 300;
  return run(PLOT_FUNCTION_PATH, all, slow);
}

// The rows where the picture's blue line runs level for a long way: the
// function's flat stretches, from the top.
std::vector<int> level_rows(const Picture& picture) {
  std::vector<int> rows;
  for (int y = 0; y < picture.height; ++y) {
    int blue = 0;
    for (int x = 0; x < picture.width; ++x) blue += line_blue(picture.at(x, y));
    if (blue > picture.width / 4 && (rows.empty() || y > rows.back() + 3)) rows.push_back(y);
  }
  return rows;
}

// A step and a square wave, drawn by Octave: the flat stretches at their
// levels, and between them no blue at all except the filled dots at the
// value each jump takes (0.5, and 0 at every multiple of pi): no stroke
// joins the levels. Each open dot is white inside, the line never through
// it. The frame, the title and the margin above and below the values.
TEST(PlotFunctionOctave, BreaksTheLineAtEachJumpAndMarksItWithDots) {
  if (!octave_installed())
    GTEST_SKIP() << "GNU Octave is not installed: the Debian packages octave gnuplot-nox fonts-freefont-otf "
                    "enable this test";
  struct {
    std::vector<std::string> args;
    int jumps;
  } const cases[] = {
      {{"heaviside_step_function", "-1", "1", "400"}, 1},
      {{"unknown_function_3", "-10", "10", "400"}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    const auto r = draw(dir, c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Picture picture;
    ASSERT_TRUE(decode_png(dir.file("p.png"), picture));
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 480);

    const std::vector<int> levels = level_rows(picture);
    ASSERT_EQ(levels.size(), 2u) << "the two levels, 1 above and the lower one below";
    const int top = levels[0], bottom = levels[1], middle = (top + bottom) / 2;
    // Between the levels, blue only within a dot's radius of the middle
    // row, in as many dots as jumps.
    int stray = 0, dot_columns = 0;
    for (int x = 0; x < picture.width; ++x) {
      bool in_dot = false;
      for (int y = top + 10; y < bottom - 10; ++y) {
        if (!line_blue(picture.at(x, y))) continue;
        if (std::abs(y - middle) > 9) ++stray;
        if (y == middle) in_dot = true;
      }
      if (in_dot && (x == 0 || !line_blue(picture.at(x - 1, middle)))) ++dot_columns;
    }
    EXPECT_EQ(stray, 0) << "blue between the levels away from the jumps' values: a stroke across a jump";
    EXPECT_EQ(dot_columns, c.jumps) << "filled dots at the jumps' values";
    // Above each filled dot, on each level, an open dot: white inside (the
    // line stops at its rim, on either side), blue a radius away.
    for (int x = 1; x < picture.width; ++x) {
      if (!line_blue(picture.at(x, middle)) || line_blue(picture.at(x - 1, middle))) continue;
      const int centre = x + 6;  // the dots are 13 pixels across
      for (const int level : {top, bottom}) {
        for (int dx = -3; dx <= 3; ++dx)
          EXPECT_FALSE(line_blue(picture.at(centre + dx, level))) << "open dot at column " << centre + dx;
        bool rim = false;
        for (int y = level - 9; y < level - 3; ++y) rim = rim || line_blue(picture.at(centre, y));
        EXPECT_TRUE(rim) << "no rim above the open dot at column " << centre;
      }
    }
    // The frame, the title above it, the values clear of it.
    int frame_top = -1, frame_bottom = -1, dark_above_frame = 0;
    for (int y = 0; y < picture.height; ++y) {
      int dark_pixels = 0;
      for (int x = 0; x < picture.width; ++x) dark_pixels += dark(picture.at(x, y));
      if (2 * dark_pixels > picture.width) {
        if (frame_top < 0) frame_top = y;
        frame_bottom = y;
      }
      if (frame_top < 0) dark_above_frame += dark_pixels;
    }
    ASSERT_GE(frame_top, 0) << "no frame";
    EXPECT_GT(dark_above_frame, 100) << "no title";
    const int pad = (frame_bottom - frame_top) / 40;
    EXPECT_GT(top, frame_top + pad) << "the line at 1 sits on the frame";
    EXPECT_LT(bottom, frame_bottom - pad) << "the lower line sits on the frame";
  }
}

// The SVG's texts: the title saying what the function is, the y label
// naming it, ticks at multiples of pi labelled with π, and every font a
// real family (FreeSans, as in the PNG; no ":Bold"), which fontconfig knows.
TEST(PlotFunctionOctave, WritesAnSvgWithItsTitlePiTicksAndRealFonts) {
  if (!octave_installed())
    GTEST_SKIP() << "GNU Octave is not installed: the Debian packages octave gnuplot-nox fonts-freefont-otf "
                    "enable this test";
  struct {
    std::vector<std::string> args;
    std::vector<std::string> texts;
  } const cases[] = {
      {{"unknown_function_3", "-10", "10", "400"},
       {">unknown_function_3: square wave, period 2π<", ">unknown_function_3(x)<", ">-3π<", ">-2π<", ">-π<",
        ">0<", ">π<", ">2π<", ">3π<"}},
      {{"unknown_function_4", "0", "6.283185307179586", "100"},
       {">unknown_function_4: sawtooth rising from 0 toward 1, period 2π<", ">π/2<", ">3π/2<", ">2π<"}},
      // The step's value at its jump, written beside its dot.
      {{"heaviside_step_function", "-1", "1", "400"},
       {">heaviside_step_function: unit step: 0 below 0, 0.5 at 0, 1 above<", ">heaviside_step_function(x)<",
        "(0, 0.5)<"}},
      // plot_function's unknown_function_6 is the step lookup.
      {{"unknown_function_6", "-1", "6", "700"}, {">unknown_function_6: force curve held in steps<"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    const auto r = draw(dir, c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = read_file(dir.file("p.svg"));
    ASSERT_NE(svg.find("<svg"), std::string::npos);
    for (const std::string& text : c.texts) EXPECT_NE(svg.find(text), std::string::npos) << text;
    int fonts = 0;
    for (std::size_t p = 0; (p = svg.find("font-family=", p)) != std::string::npos; ++p, ++fonts) {
      const char quote = svg[p + 12];
      const std::string family = svg.substr(p + 13, svg.find(quote, p + 13) - p - 13);
      EXPECT_EQ(family, "FreeSans");
    }
    EXPECT_GT(fonts, 0);
  }
  const auto families = run("/bin/sh", {"-c", "fc-list : family"});
  if (families.status == 0) {
    EXPECT_NE(families.out.find("FreeSans"), std::string::npos) << families.out;
  }
}

// The out-of-memory killer's case: plot_function killed with SIGKILL
// while Octave draws, gnuplot started. No handler of the program runs; yet
// no process of the helper's group survives it, and the scratch folder
// goes too.
TEST(PlotFunctionOctave, LeavesNoProcessOfItsGroupWhenKilledHard) {
  if (!octave_installed())
    GTEST_SKIP() << "GNU Octave is not installed: the Debian packages octave gnuplot-nox fonts-freefont-otf "
                    "enable this test";
  TempDir dir;
  const std::string tmp = dir.file("tmp");
  mkdir(tmp.c_str(), 0700);
  std::vector<std::string> argv = {
      PLOT_FUNCTION_PATH, "--png", dir.file("a.png"), "unknown_function_3", "-10", "10", "20000",
      dir.file("f.m")};
  std::vector<char*> pointers;
  for (auto& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    setenv("TMPDIR", tmp.c_str(), 1);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // The helper's group: that of the program's grandchild, Octave (the
  // program's child supervises it); gnuplot runs in it once Octave draws.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int group = 0;
  bool gnuplot = false;
  while (!gnuplot && std::chrono::steady_clock::now() < deadline) {
    const auto processes = etudes::test::running_processes();
    for (const auto& child : processes)
      for (const auto& grandchild : processes)
        if (child.ppid == pid && grandchild.ppid == child.pid) group = grandchild.pgrp;
    for (const auto& p : processes)
      gnuplot = gnuplot || (group != 0 && p.pgrp == group && p.command == "gnuplot");
    if (!gnuplot) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(gnuplot) << "gnuplot never ran in the helper's group " << group;
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  const auto in_group = [group] {
    std::vector<std::string> left;
    for (const auto& p : etudes::test::running_processes())
      if (p.pgrp == group) left.push_back(std::to_string(p.pid) + " " + p.command);
    return left;
  };
  while ((!in_group().empty() || !etudes::test::names_in(tmp).empty()) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(in_group(), std::vector<std::string>{});
  EXPECT_EQ(etudes::test::names_in(tmp), std::vector<std::string>{});
}

}  // namespace
