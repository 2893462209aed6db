// The registry of what an unfinished program leaves behind, and the one
// routine that removes it on a fatal signal or at exit.
#include "cleanup.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace etudes::toolkit {

namespace {

// A handler may call only async-signal-safe functions, so every path is
// copied here in advance, and a slot is marked in use only while its file
// or folder exists. Slots are filled and emptied with the signals held.
constexpr int max_files = 16;
char file_paths[max_files][PATH_MAX];
volatile sig_atomic_t file_used[max_files];

constexpr int max_folders = 2;
char folder_paths[max_folders][PATH_MAX];
volatile sig_atomic_t folder_fds[max_folders] = {-1, -1};

volatile sig_atomic_t helper_group = 0;
volatile sig_atomic_t helper_supervisor = 0;

// The process that registered the handlers: a forked child that has not
// yet exec'd or _exit'ed shares the registry but owns none of it.
volatile sig_atomic_t owner = 0;

// How deep empty_folder goes into subfolders of a scratch folder.
constexpr int max_depth = 4;

void on_fatal_signal(int signal_number) {
  const int saved = errno;
  remove_pending();
  errno = saved;
  // SA_RESETHAND has put back the default action; the signal is blocked
  // while the handler runs and is delivered as soon as it returns.
  raise(signal_number);
}

void remove_pending_at_exit() { remove_pending(); }

template <int N>
int claim(char (&paths)[N][PATH_MAX], std::string_view path, auto is_free, auto mark) {
  if (path.size() >= PATH_MAX) return errno = ENAMETOOLONG, -1;
  for (int slot = 0; slot < N; ++slot) {
    if (!is_free(slot)) continue;
    *std::copy(path.begin(), path.end(), paths[slot]) = '\0';
    mark(slot);
    return slot;
  }
  return errno = EMFILE, -1;
}

// One level of empty_folder: removes the entries of the folder `fd`,
// entering subfolders while depth allows. Returns whether it removed
// anything, so that the caller reads the folder again (removing entries
// while reading may skip some).
bool remove_entries(int fd, int depth) {
  alignas(8) char buffer[4096];
  bool removed = false;
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  for (;;) {
    const long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      // struct linux_dirent64: ino (8), off (8), reclen (2), type (1), name.
      unsigned short reclen;
      memcpy(&reclen, buffer + at + 16, sizeof reclen);
      const unsigned char type = static_cast<unsigned char>(buffer[at + 18]);
      const char* name = buffer + at + 19;
      at += reclen;
      if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
      if (type != DT_DIR && unlinkat(fd, name, 0) == 0) {
        removed = true;
        continue;
      }
      if (depth >= max_depth) continue;
      const int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) continue;
      for (int pass = 0; pass < 8 && remove_entries(sub, depth + 1); ++pass) {
      }
      close(sub);
      if (unlinkat(fd, name, AT_REMOVEDIR) == 0) removed = true;
    }
  }
  return removed;
}

}  // namespace

SignalsHeld::SignalsHeld() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : fatal_signals) sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, &saved_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

void prepare_cleanup() {
  if (owner != 0) return;
  owner = getpid();
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (const int s : fatal_signals) {
    struct sigaction old;
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) sigaction(s, &action, nullptr);
  }
  atexit(remove_pending_at_exit);
}

int remember_file(std::string_view path) {
  return claim(
      file_paths, path, [](int slot) { return file_used[slot] == 0; }, [](int slot) { file_used[slot] = 1; });
}

void forget_file(int slot) {
  if (slot >= 0 && slot < max_files) file_used[slot] = 0;
}

int remember_folder(int fd, std::string_view path) {
  return claim(
      folder_paths, path, [](int slot) { return folder_fds[slot] < 0; },
      [fd](int slot) { folder_fds[slot] = fd; });
}

void forget_folder(int slot) {
  if (slot >= 0 && slot < max_folders) folder_fds[slot] = -1;
}

void remember_helper_group(pid_t group, pid_t supervisor) {
  helper_group = group;
  helper_supervisor = supervisor;
}

void forget_helper_group() {
  helper_group = 0;
  helper_supervisor = 0;
}

void take_over_cleanup() { owner = getpid(); }

void empty_folder(int fd) {
  // Removing entries while reading may skip some: read again until a pass
  // finds nothing left to remove.
  for (int pass = 0; pass < 8 && remove_entries(fd, 0); ++pass) {
  }
}

void remove_pending() {
  if (owner == 0 || getpid() != owner) return;
  if (helper_group > 0) kill(-helper_group, SIGKILL);
  if (helper_supervisor > 0) kill(helper_supervisor, SIGKILL);
  for (int i = 0; i < max_files; ++i)
    if (file_used[i]) unlink(file_paths[i]);
  for (int i = 0; i < max_folders; ++i) {
    const int fd = folder_fds[i];
    if (fd < 0) continue;
    empty_folder(fd);
    rmdir(folder_paths[i]);
  }
}

void leave_cleanup_to_parent() {
  for (const int s : fatal_signals) {
    struct sigaction current;
    if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == on_fatal_signal) signal(s, SIG_DFL);
  }
}

}  // namespace etudes::toolkit
