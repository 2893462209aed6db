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

namespace {

// What the supervisor and the helper tell the program, one record per
// write (shorter than PIPE_BUF, so never mixed with another).
struct Report {
  enum Kind : int {
    started,      // value: the helper's pid, the number of its group
    not_started,  // value: errno of the supervisor's fork
    exec_failed,  // value: errno of the helper's exec
    ended,        // value: the helper's wait status
  } kind;
  int value;
};

void send(int fd, Report report) { (void)!write(fd, &report, sizeof report); }

bool receive(int fd, Report& report) {
  ssize_t got;
  while ((got = read(fd, &report, sizeof report)) < 0 && errno == EINTR) {
  }
  return got == static_cast<ssize_t>(sizeof report);
}

// The signal the supervisor gets when the program is gone.
constexpr int parent_gone_signal = SIGHUP;
volatile sig_atomic_t supervised_program = 0;

// In the supervisor: the program has ended, whatever ended it (SIGKILL
// included, which gave it no time to clean up). The helper's group goes,
// and what the program had pending when it started the supervisor: it
// was waiting for the helper since. A SIGHUP sent while the program lives
// (a hangup of the terminal) is the program's to act on.
void on_program_gone(int) {
  if (getppid() == supervised_program) return;
  take_over_cleanup();
  remove_pending();
  _exit(1);
}

// The wait status that waitpid would give for what waitid saw.
int wait_status(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) return (info.si_status & 0xff) << 8;
  if (info.si_code == CLD_DUMPED) return info.si_status | 0x80;
  return info.si_status;
}

// In the helper's fresh process: a group of its own, the signals as the
// program had them, death with the supervisor, standard input from
// /dev/null and output and error into the log, in the scratch folder.
[[noreturn]] void become_helper(const char* const argv[], const ScratchFolder& scratch, const char* log,
                                pid_t supervisor, const sigset_t& program_mask, int report) {
  int error = 0;
  setpgid(0, 0);
  signal(parent_gone_signal, SIG_DFL);
  sigprocmask(SIG_SETMASK, &program_mask, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != supervisor) _exit(127);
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
  send(report, {Report::exec_failed, error});
  _exit(127);
}

// The supervisor, a child of the program that starts the helper and
// stays between them: it tells the program the helper's group, waits for
// the helper's end, kills what the helper left running in its group (a
// gnuplot waiting on a pipe nobody will open) and tells the program the
// helper's status. The program then kills it. Should the program end
// first, however it ends, SIGKILL included (the out-of-memory killer's
// signal, which no handler sees), the kernel tells the supervisor
// (PR_SET_PDEATHSIG), and it kills the whole group and removes what the
// program left pending. The helper itself dies with the supervisor, and
// the supervisor keeps the program's fatal signals blocked: it ends only
// by the program's hand or the program's end.
[[noreturn]] void supervise(const char* const argv[], const ScratchFolder& scratch, const char* log,
                            pid_t program, const SignalsHeld& held, int report) {
  leave_cleanup_to_parent();
  supervised_program = program;
  struct sigaction gone {};
  gone.sa_handler = on_program_gone;
  sigfillset(&gone.sa_mask);
  sigaction(parent_gone_signal, &gone, nullptr);
  prctl(PR_SET_PDEATHSIG, parent_gone_signal);
  sigset_t parent_gone;
  sigemptyset(&parent_gone);
  sigaddset(&parent_gone, parent_gone_signal);
  // The helper is started, and its group noted for the handler, with
  // the signal held; it is let through once both are done.
  const pid_t self = getpid();
  const pid_t helper = fork();
  if (helper == 0) become_helper(argv, scratch, log, self, held.saved_mask(), report);
  if (helper < 0) {
    send(report, {Report::not_started, errno});
  } else {
    setpgid(helper, helper);  // as the helper does, whichever runs first
    remember_helper_group(helper);
    send(report, {Report::started, helper});
  }
  sigprocmask(SIG_UNBLOCK, &parent_gone, nullptr);
  if (getppid() != program) on_program_gone(parent_gone_signal);
  if (helper > 0) {
    // Waits without reaping, so that the group's number stays the
    // helper's until the program has forgotten it.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(helper), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    kill(-helper, SIGKILL);
    send(report, {Report::ended, wait_status(info)});
  }
  for (;;) pause();
}

}  // namespace

int run_helper(const char* const argv[], const ScratchFolder& scratch, const char* log) {
  // Where the supervisor and the helper report; the helper's end is closed
  // by a successful exec.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  pid_t supervisor;
  int fork_error = 0;
  Report got{};
  bool heard = false;
  int error = 0;  // why the helper could not be started
  {
    // The group and the supervisor are registered before a signal can see
    // them: the signals wait until the supervisor has told the group.
    const SignalsHeld held;
    const pid_t program = getpid();
    supervisor = fork();
    fork_error = errno;
    if (supervisor == 0) {
      close(report[0]);
      supervise(argv, scratch, log, program, held, report[1]);
    }
    close(report[1]);
    if (supervisor > 0) {
      // (The helper may fail to start before the supervisor reports it.)
      while ((heard = receive(report[0], got)) && got.kind == Report::exec_failed) error = got.value;
      remember_helper_group(heard && got.kind == Report::started ? got.value : 0, supervisor);
    }
  }
  if (supervisor < 0) {
    close(report[0]);
    return errno = fork_error, -1;
  }
  int status = -1;
  if (heard && got.kind == Report::not_started) error = got.value;
  while (heard && error == 0 && status < 0) {
    heard = receive(report[0], got);
    if (heard && got.kind == Report::exec_failed) error = got.value;
    if (heard && got.kind == Report::ended) status = got.value;
  }
  close(report[0]);
  {
    // Forgotten before the supervisor goes: once it is gone, the helper is
    // reaped and its number may be anyone's.
    const SignalsHeld held;
    forget_helper_group();
    kill(supervisor, SIGKILL);
  }
  while (waitpid(supervisor, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (error != 0) return errno = error, -1;
  if (status < 0) return errno = ECHILD, -1;  // the supervisor was killed
  return status;
}

}  // namespace etudes::toolkit
