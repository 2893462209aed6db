// maze_generate [--seed N] [--algorithm NAME] ROWS COLS [OUT]
// Writes a perfect maze as a maze text file of ROWS lines of COLS cells:
// walls all round but for one opening in the top row and one in the bottom
// row, a path cell at every odd line and odd column, and exactly one route
// between any two path cells. The same seed gives the same bytes
// everywhere. OUT defaults to, and "-" names, standard output.
#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

#include "maze_carve.h"
#include "options.h"
#include "output_file.h"
#include "program.h"

namespace {

namespace toolkit = etudes::toolkit;
using etudes::maze::CarveAlgorithm;
using etudes::maze::CarveAlgorithmName;
using etudes::maze::CarveStatus;
using etudes::maze::MazeShape;
using toolkit::fail;
using toolkit::OutputFile;
using toolkit::Program;

constexpr Program program = {"maze_generate", "[--seed N] [--algorithm NAME] ROWS COLS [OUT]",
                             "Write a perfect maze of ROWS lines of COLS cells (odd whole numbers, at\n"
                             "least 3) to OUT, standard output by default or for '-': a wall 'X' all\n"
                             "round but for one opening in the top row and one in the bottom row, a\n"
                             "path cell (a space) at every odd line and odd column counted from 0, and\n"
                             "exactly one route between any two path cells.\n"
                             "\n"
                             "      --seed N          the seed, a whole number from 0 to 2^64 - 1; the\n"
                             "                          same seed gives the same maze (default: random)\n"
                             "      --algorithm NAME  backtracker (the default) or sidewinder;\n"
                             "                          'help' lists them\n"
                             "      --verbose         tell the seed on standard error, so that a maze\n"
                             "                          made with a random seed can be made again\n"
                             "      --help            display this help and exit\n"
                             "      --version         output version information and exit\n"};

// Checks that OUT, if it is a regular file, can take `size` more bytes at
// the place they will be written (after what an appended file already
// holds): the file-size limit (ulimit -f), the largest file its file
// system holds and the space left there. Otherwise prints why and returns
// false.
bool room_for(const OutputFile& out, const char* out_path, uint64_t size) {
  const int fd = out.descriptor();
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return true;
  const std::string where =
      out.is_standard_output() ? std::string("to standard output") : "'" + std::string(out_path) + "'";
  const uint64_t offset = out.write_offset();
  const uint64_t end = offset + size;
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && end > limit.rlim_cur) {
    if (offset == 0)
      fail(program, "cannot write %s: %s (the maze's %ju bytes pass the file-size limit of %ju bytes)",
           where.c_str(), strerror(EFBIG), static_cast<uintmax_t>(size),
           static_cast<uintmax_t>(limit.rlim_cur));
    else
      fail(
          program,
          "cannot write %s: %s (the maze's %ju bytes after the %ju already there pass the file-size limit of "
          "%ju bytes)",
          where.c_str(), strerror(EFBIG), static_cast<uintmax_t>(size), static_cast<uintmax_t>(offset),
          static_cast<uintmax_t>(limit.rlim_cur));
    return false;
  }
  const long bits = fpathconf(fd, _PC_FILESIZEBITS);
  if (bits > 1 && bits < 64 && end > (uint64_t{1} << (bits - 1)) - 1) {
    fail(program, "cannot write %s: %s (the maze's %ju bytes pass the largest file of its file system)",
         where.c_str(), strerror(EFBIG), static_cast<uintmax_t>(size));
    return false;
  }
  // Space is taken only past the file's present end.
  const uint64_t file_size = static_cast<uint64_t>(info.st_size);
  const uint64_t more = end > file_size ? end - file_size : 0;
  struct statvfs fs;
  if (fstatvfs(fd, &fs) == 0 && fs.f_blocks > 0) {
    const uint64_t blocks = geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
    const uint64_t free_bytes = blocks > UINT64_MAX / fs.f_frsize ? UINT64_MAX : blocks * fs.f_frsize;
    if (more > free_bytes) {
      fail(program, "cannot write %s: %s (the maze needs %ju bytes, %ju are free)", where.c_str(),
           strerror(ENOSPC), static_cast<uintmax_t>(more), static_cast<uintmax_t>(free_bytes));
      return false;
    }
  }
  return true;
}

int run(int argc, char** argv) {
  const char* seed_text = nullptr;
  const char* algorithm = etudes::maze::carve_algorithms[0].name;
  bool verbose = false;
  const option options[] = {{"seed", required_argument, nullptr, 's'},
                            {"algorithm", required_argument, nullptr, 'a'},
                            {"verbose", no_argument, nullptr, 'v'},
                            {nullptr, 0, nullptr, 0}};
  const int first = toolkit::parse_options(program, argc, argv, options, [&](int c, const char* arg) {
    if (c == 's') seed_text = arg;
    if (c == 'a') algorithm = arg;
    if (c == 'v') verbose = true;
  });

  if (strcmp(algorithm, "help") == 0) {
    for (const CarveAlgorithmName& a : etudes::maze::carve_algorithms)
      printf("%-12s %s\n", a.name, a.summary);
    return 0;
  }
  CarveAlgorithm chosen = CarveAlgorithm::backtracker;
  std::string bad = etudes::maze::read_carve_algorithm(algorithm, chosen);
  uint64_t seed = 0;
  if (bad.empty() && seed_text != nullptr) bad = etudes::maze::read_seed(seed_text, seed);
  if (!bad.empty()) {
    fail(program, "%s", bad.c_str());
    return 2;
  }

  if (argc - first < 2) toolkit::usage_error(program, "missing operand");
  if (argc - first > 3) toolkit::usage_error(program, "extra operand '%s'", argv[first + 3]);
  const char* rows_text = argv[first];
  const char* cols_text = argv[first + 1];
  const char* out_path = argc - first == 3 ? argv[first + 2] : "-";

  const etudes::maze::ShapeReading reading = etudes::maze::read_maze_shape(rows_text, cols_text);
  if (reading.verdict != etudes::maze::ShapeVerdict::ok) {
    fail(program, "%s", reading.message.c_str());
    return reading.verdict == etudes::maze::ShapeVerdict::invalid ? 2 : 1;
  }
  const MazeShape& shape = reading.shape;

  if (seed_text == nullptr && getrandom(&seed, sizeof seed, 0) != sizeof seed)
    return fail(program, "cannot get a random seed: %s", strerror(errno));
  OutputFile out;
  if (!out.open(out_path)) return toolkit::output_failed(program, out, out_path);
  if (!room_for(out, out_path, shape.size)) return 1;
  FILE* stream = out.stream();
  if (stream == nullptr) return toolkit::output_failed(program, out, out_path);
  // Told once everything is checked: the seed of a maze that is made.
  if (verbose) toolkit::report(program, "seed %ju", static_cast<uintmax_t>(seed));
  static char buffer[1 << 20];
  setvbuf(stream, buffer, _IOFBF, sizeof buffer);

  // The lines go out through the stream's buffer; a write that fails stops
  // the carving, and its reason is reported.
  int error = 0;
  auto write_line = [stream, &error](const char* line, size_t n) {
    if (fwrite(line, 1, n, stream) == n) return true;
    error = errno != 0 ? errno : EIO;
    return false;
  };
  const CarveStatus status = etudes::maze::carve_maze(shape, chosen, seed, write_line);
  if (status == CarveStatus::out_of_memory)
    return fail(program, etudes::maze::out_of_memory_format, rows_text, cols_text,
                static_cast<uintmax_t>(etudes::maze::carve_bytes(shape, chosen)));
  if (status == CarveStatus::done && out.commit()) return 0;
  if (error != 0) errno = error;
  return toolkit::output_failed(program, out, out_path);
}

}  // namespace

int main(int argc, char** argv) { return etudes::toolkit::run_program(program, argc, argv, run); }
