// Fuzzes maze_scan: the first 8 bytes give a row and a column, the rest is
// the maze file. Every query runs in maze_query's order, then the one-line
// writer; each answer is checked against a model computed on the bytes.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "fuzz_support.h"
#include "maze_scan.h"

namespace {

using fuzz::check;

const fuzz::ScratchFiles files("maze_scan");

std::string slurp(const std::string& path) {
  std::string bytes;
  FILE* f = fopen(path.c_str(), "r");
  check(f != nullptr);
  int c;
  while ((c = getc(f)) != EOF) bytes.push_back(static_cast<char>(c));
  fclose(f);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t row = 1, col = 1;
  if (size >= 8) {
    memcpy(&row, data, 4);
    memcpy(&col, data + 4, 4);
    data += 8;
    size -= 8;
  }
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  files.write_input(bytes.data(), bytes.size());

  // The model.
  long lines = 0, last = 0, cells = 0;
  for (char c : bytes) {
    if (c == '\n') {
      ++lines;
      last = cells;
      cells = 0;
    } else {
      ++cells;
    }
  }
  if (cells > 0) {
    ++lines;
    last = cells;
  }
  const std::string first = bytes.substr(0, bytes.find('\n'));
  const size_t space = first.find(' ');
  const int opening = space == std::string::npos ? 0 : static_cast<int>(space) + 1;
  const int paths = static_cast<int>(std::count(bytes.begin(), bytes.end(), ' '));
  const long offset = (static_cast<long>(row) - 1) * (static_cast<long>(first.size()) + 1) + col - 1;
  const char cell = offset < 0 || offset >= static_cast<long>(bytes.size())
                        ? static_cast<char>(255)
                        : bytes[static_cast<size_t>(offset)];
  std::string one_line = bytes;
  one_line.erase(std::remove(one_line.begin(), one_line.end(), '\n'), one_line.end());

  FILE* f = fopen(files.in.c_str(), "r");
  check(f != nullptr);
  int nrow = -1, ncol = -1;
  Find_maze_dimensions(f, &nrow, &ncol);
  check(nrow == lines && ncol == last);
  check(Find_opening_location(f) == opening);
  check(Count_path_locations(f) == paths);
  check(Get_location_type(f, row, col) == cell);
  check(Represent_maze_in_one_line(files.out.c_str(), f) == static_cast<int>(one_line.size()));
  check(ftell(f) == static_cast<long>(bytes.size()));
  fclose(f);
  check(slurp(files.out) == one_line);
  return 0;
}
