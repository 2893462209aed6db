// Opening a regular input file, and reading an input whole.
#include "input_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace etudes::toolkit {

namespace {

// Closes a descriptor the reader opened itself (never standard input).
class Descriptor {
 public:
  Descriptor(int fd, bool own) : fd_(fd), own_(own) {}
  ~Descriptor() {
    if (own_ && fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
  bool own_;
};

}  // namespace

FILE* open_regular_file(const Program& p, const char* path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // Meaningful only if open failed; the branches below that end in the shared message set their
  // own reason. Keeping it here also means the close() further down cannot change what is
  // reported.
  int error = errno;
  struct stat info;
  FILE* fptr = nullptr;
  if (fd >= 0) {
    if (fstat(fd, &info) != 0) {
      error = errno;
    } else if (S_ISDIR(info.st_mode)) {
      error = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
      report(p, "cannot read '%s': not a regular file", path);
      close(fd);
      // F_SETFL with no status flags clears O_NONBLOCK, which was wanted only for the open;
      // close-on-exec is a descriptor flag and stays. Once fdopen succeeds the stream owns fd, so
      // it is closed below only when fptr is still null.
      return nullptr;
    } else if (fcntl(fd, F_SETFL, O_RDONLY) != 0 || (fptr = fdopen(fd, "r")) == nullptr) {
      error = errno;
    }
    if (fptr == nullptr) close(fd);
  }
  if (fptr == nullptr) report(p, "cannot open '%s': %s", path, strerror(error));
  return fptr;
}

InputBytes::~InputBytes() { free(bytes_); }

bool InputBytes::read(const Program& p, const char* path, void (*prepare)(void*, size_t)) {
  const std::string name = quoted(path);
  const bool from_stdin = strcmp(path, "-") == 0;
  const Descriptor fd(from_stdin ? STDIN_FILENO : open(path, O_RDONLY | O_CLOEXEC), !from_stdin);
  struct stat info;
  int error = 0;
  if (fd.get() < 0 || fstat(fd.get(), &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  }
  if (error != 0) {
    report(p, "cannot open %s: %s", name.c_str(), strerror(error));
    return false;
  }

  // A regular file is read into a block of its size (plus the byte that
  // lets the last read see the end); anything else into a block that
  // doubles as it fills.
  size_t capacity = size_t{1} << 16;
  // The size is only a first guess: a file that grows meanwhile goes on to the doubling, and one
  // that reports size 0 starts at 65536. For 10 bytes the block is 11: one read brings 10, the
  // next asks for 1 and gets 0.
  if (S_ISREG(info.st_mode) && info.st_size > 0 && static_cast<unsigned long>(info.st_size) < SIZE_MAX / 2)
    capacity = static_cast<size_t>(info.st_size) + 1;
  for (;;) {
    if (bytes_ == nullptr || size_ == capacity) {
      // Capacity 0 marks a doubling that would overflow, and skips realloc.
      if (bytes_ != nullptr) capacity = capacity <= SIZE_MAX / 2 ? capacity * 2 : 0;
      char* grown = capacity != 0 ? static_cast<char*>(realloc(bytes_, capacity)) : nullptr;
      // A failed realloc leaves the old block in bytes_, for the destructor to free.
      if (grown == nullptr) {
        report(p, "cannot load %s: out of memory", name.c_str());
        return false;
      }
      bytes_ = grown;
      // After a growth the block already holds size_ bytes of input, so prepare must not change
      // its contents.
      if (prepare != nullptr) prepare(bytes_, capacity);
    }
    size_t want = capacity - size_;
    if (want > (size_t{1} << 30)) want = size_t{1} << 30;
    const ssize_t n = ::read(fd.get(), bytes_ + size_, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      report(p, "cannot read %s: %s", name.c_str(), strerror(errno));
      return false;
    }
    // The block was grown if full, so want is at least 1 and 0 can only mean the end.
    if (n == 0) break;
    size_ += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace etudes::toolkit
