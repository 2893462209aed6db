// Child processes, scratch folders and helper programs.
#include "helper_process.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cleanup.h"

namespace etudes::toolkit {

namespace {

// In a fresh child: the parent's cleanup is the parent's business; the
// signals held across the fork are let through again; the child dies with
// the parent. False when the parent is already gone.
bool settle_child(pid_t parent, const SignalsHeld& held) {
  leave_cleanup_to_parent();
  signal(SIGPIPE, SIG_DFL);
  sigprocmask(SIG_SETMASK, &held.saved_mask(), nullptr);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  return getppid() == parent;
}

}  // namespace

pid_t start_child(void (*body)(void* context), void* context, int close_in_child) {
  const SignalsHeld held;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!settle_child(parent, held)) _exit(1);
    if (close_in_child >= 0) close(close_in_child);
    body(context);
    _exit(0);
  }
  return pid;
}

bool child_succeeded(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ScratchFolder::~ScratchFolder() {
  if (slot_ < 0) return;
  const SignalsHeld held;
  empty_folder(fd_);
  rmdir(path_);
  close(fd_);
  forget_folder(slot_);
}

bool ScratchFolder::create(const char* prefix) {
  if (slot_ >= 0) return errno = EEXIST, false;
  const char* tmp = getenv("TMPDIR");
  if (tmp == nullptr || tmp[0] == '\0') tmp = "/tmp";
  const int n = snprintf(path_, sizeof path_, "%s/%s.XXXXXX", tmp, prefix);
  if (n < 0 || static_cast<size_t>(n) >= sizeof path_) return errno = ENAMETOOLONG, false;
  // The folder and its slot come into being together, as far as the cleanup
  // signals can tell.
  const SignalsHeld held;
  if (mkdtemp(path_) == nullptr) return false;
  fd_ = open(path_, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ >= 0) slot_ = remember_folder(fd_, path_);
  if (slot_ < 0) {
    const int error = errno;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    rmdir(path_);
    return errno = error, false;
  }
  return true;
}

int run_helper(const char* const argv[], const ScratchFolder& scratch, const char* log) {
  // Tells the parent why exec failed; closed by a successful exec.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  pid_t pid;
  int fork_error = 0;
  {
    // The group is registered before a signal can see the child.
    const SignalsHeld held;
    const pid_t parent = getpid();
    pid = fork();
    fork_error = errno;
    if (pid == 0) {
      int error = 0;
      setpgid(0, 0);
      if (!settle_child(parent, held)) _exit(127);
      const int in = open("/dev/null", O_RDONLY);
      const int out = chdir(scratch.path()) == 0 ? open(log, O_WRONLY | O_CREAT | O_TRUNC, 0600) : -1;
      if (in < 0 || out < 0 || setenv("TMPDIR", scratch.path(), 1) != 0 || dup2(in, STDIN_FILENO) < 0 ||
          dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0) {
        error = errno;
      } else {
        // (Either may already be one of the three, if those were closed.)
        if (in > STDERR_FILENO) close(in);
        if (out > STDERR_FILENO) close(out);
        execvp(argv[0], const_cast<char* const*>(argv));
        error = errno;
      }
      (void)!write(report[1], &error, sizeof error);
      _exit(127);
    }
    if (pid > 0) {
      // Both sides set the group, so that it exists whichever runs first.
      setpgid(pid, pid);
      remember_helper_group(pid);
    }
  }
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    return errno = fork_error, -1;
  }
  int error = 0;
  ssize_t got;
  while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  // Waits for the helper's end without reaping it, so that its pid, the
  // group's number, cannot be taken by another process meanwhile; then
  // whatever the helper left running in its group (a gnuplot waiting on a
  // pipe nobody will open) ends with it.
  siginfo_t info;
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  {
    const SignalsHeld held;
    kill(-pid, SIGKILL);
    forget_helper_group();
  }
  int status = 0;
  int wait_error = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      wait_error = errno;
      break;
    }
  }
  if (wait_error != 0) return errno = wait_error, -1;
  if (got == static_cast<ssize_t>(sizeof error)) return errno = error, -1;
  return status;
}

}  // namespace etudes::toolkit
