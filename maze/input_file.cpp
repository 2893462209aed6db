// Opening a maze file: a regular file or nothing.
#include "input_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace etudes::maze {

FILE* open_maze_file(const char* program, const char* path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int error = errno;
  struct stat info;
  FILE* fptr = nullptr;
  if (fd >= 0) {
    if (fstat(fd, &info) != 0) {
      error = errno;
    } else if (S_ISDIR(info.st_mode)) {
      error = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
      fprintf(stderr, "%s: cannot read '%s': not a regular file\n", program, path);
      close(fd);
      return nullptr;
    } else if (fcntl(fd, F_SETFL, O_RDONLY) != 0 || (fptr = fdopen(fd, "r")) == nullptr) {
      error = errno;
    }
    if (fptr == nullptr) close(fd);
  }
  if (fptr == nullptr) fprintf(stderr, "%s: cannot open '%s': %s\n", program, path, strerror(error));
  return fptr;
}

}  // namespace etudes::maze
