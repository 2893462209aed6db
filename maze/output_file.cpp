// An output file replaced whole: a temporary file beside the target,
// renamed over it once complete.
#include "output_file.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace etudes::maze {

OutputFile::~OutputFile() {
  if (stream_ != nullptr) fclose(stream_);
  if (!temp_.empty()) unlink(temp_.c_str());
}

bool OutputFile::open(const char* path) {
  target_ = path;
  struct stat info;
  bool replace = true;
  if (stat(path, &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      errno = EISDIR;
      return false;
    }
    if (access(path, W_OK) != 0) return false;
    replace = S_ISREG(info.st_mode);
  }
  if (!replace) {
    stream_ = fopen(path, "w");
    return stream_ != nullptr;
  }
  // A symbolic link is followed: the file it names is the one replaced.
  if (char* real = realpath(path, nullptr)) {
    target_ = real;
    free(real);
  }
  temp_ = target_ + ".XXXXXX";
  int fd = mkstemp(temp_.data());
  if (fd < 0) {
    temp_.clear();
    return false;
  }
  // Give the file the mode fopen(path, "w") would have given it.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  stream_ = fdopen(fd, "w");
  if (stream_ == nullptr) {
    int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  return true;
}

bool OutputFile::commit() {
  FILE* stream = stream_;
  stream_ = nullptr;
  bool ok = fflush(stream) == 0;
  int error = errno;
  if (fclose(stream) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && !temp_.empty()) {
    if (rename(temp_.c_str(), target_.c_str()) != 0) {
      ok = false;
      error = errno;
    } else {
      temp_.clear();
    }
  }
  errno = error;
  return ok;
}

}  // namespace etudes::maze
