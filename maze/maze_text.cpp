// A maze text file read whole into memory and checked for its form
// (maze_measure.h).
#include "maze_text.h"

#include <string>

#include "huge_pages.h"

namespace etudes::maze {

bool MazeText::load(const toolkit::Program& p, const char* path) {
  // maze_solve walks the text at random.
  if (!input_.read(p, path, advise_huge_pages)) return false;
  shape_ = measure_maze_text(input_.data(), input_.size());
  if (shape_.fault == TextFault::none) return true;
  toolkit::report(p, "%s", load_failure(toolkit::quoted(path), shape_).c_str());
  return false;
}

}  // namespace etudes::maze
