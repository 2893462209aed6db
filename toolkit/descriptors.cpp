// The descriptors a program was started with, and the standard three made
// sure of.
#include "descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace etudes::toolkit {

namespace {

// One bit per descriptor number below `noted_limit`: open at the start.
constexpr int noted_limit = 1 << 16;
unsigned char given[noted_limit / 8];
bool noted = false;

void note(int fd) {
  if (fd >= 0 && fd < noted_limit) given[fd / 8] |= static_cast<unsigned char>(1u << (fd % 8));
}

// Reads the numbers in /proc/self/fd, the descriptor of the folder itself
// left out; without /proc, asks of each low number whether it is open.
void note_open_descriptors() {
  const int folder = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    for (int fd = 0; fd < 1024; ++fd)
      if (fcntl(fd, F_GETFD) >= 0) note(fd);
    return;
  }
  alignas(8) char buffer[4096];
  for (;;) {
    const long n = syscall(SYS_getdents64, folder, buffer, sizeof buffer);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      // struct linux_dirent64: ino (8), off (8), reclen (2), type (1), name.
      unsigned short reclen;
      memcpy(&reclen, buffer + at + 16, sizeof reclen);
      const char* name = buffer + at + 19;
      at += reclen;
      if (name[0] < '0' || name[0] > '9') continue;  // . and ..
      const int fd = atoi(name);
      if (fd != folder) note(fd);
    }
  }
  close(folder);
}

}  // namespace

bool settle_descriptors() {
  note_open_descriptors();
  noted = true;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0) continue;
    // The lowest free number is fd itself: the lower ones are open.
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (null < 0) return false;
    if (null != fd) {
      close(null);
      return errno = EBADF, false;
    }
  }
  return true;
}

bool given_descriptor(int fd) {
  if (fd < 0) return false;
  if (!noted || fd >= noted_limit) return fcntl(fd, F_GETFD) >= 0;
  return (given[fd / 8] >> (fd % 8)) & 1u;
}

}  // namespace etudes::toolkit
