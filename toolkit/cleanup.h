// What a program leaves behind if it ends before its work is done, and how
// it is removed: the temporary files of outputs not yet put in place, the
// scratch folders of helper programs, and the helper processes themselves.
//
// Everything pending is registered here, and removed by one routine that
// runs on every signal whose default action ends the program (the handler
// then lets the signal end it as it would have) and at exit, so that exit()
// from anywhere, a failed write to standard output included, leaves nothing
// either. The registry is program state: the toolkit is linked by programs
// only, never by a module library.
#ifndef ETUDES_TOOLKIT_CLEANUP_H
#define ETUDES_TOOLKIT_CLEANUP_H

#include <signal.h>
#include <sys/types.h>

#include <string_view>

namespace etudes::toolkit {

// Installs the handlers, once, and ignores SIGXFSZ, so that a file-size
// limit (ulimit -f) fails a write with EFBIG, reported like any other write
// error, instead of killing the program. A signal ignored when the program
// started (nohup, SIGPIPE ignored by the parent) stays ignored. Called by
// run_program before the program's own code runs.
void prepare_cleanup();

// The signals that end a program by default and come from outside it; the
// handlers cover them all. (The faults of the program itself, SIGSEGV and
// its kind, are left to the sanitizers and the core dump.)
inline constexpr int fatal_signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,   SIGALRM, SIGTERM, SIGUSR1,
                                        SIGUSR2, SIGXCPU, SIGPOLL, SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT};

// Holds the fatal signals back for its lifetime, so that a registration and
// the thing registered come into being (or go) together, as far as the
// handler can tell: a signal that comes meanwhile is delivered at the end.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  // The mask to restore, for a child that must unblock the signals itself.
  const sigset_t& saved_mask() const { return saved_; }

 private:
  sigset_t saved_;
};

// A temporary file to remove: its slot, or -1 with errno (EMFILE when all
// slots are taken, ENAMETOOLONG). Call with the signals held, before the
// file is made; forget it (signals held) once it is renamed or removed.
int remember_file(std::string_view path);
void forget_file(int slot);

// A scratch folder to empty and remove, given as an open descriptor of the
// folder and its path. Same conventions as remember_file.
int remember_folder(int fd, std::string_view path);
void forget_folder(int slot);

// The process group of a running helper program, killed with SIGKILL
// (every process in it, grandchildren included) by the cleanup, and the
// process that supervises it (helper_process.h), killed too; 0 when none
// runs.
void remember_helper_group(pid_t group, pid_t supervisor = 0);
void forget_helper_group();

// For a process that outlives the program to clean up after it (a helper's
// supervisor, once the program is gone): makes what it inherited of the
// registry its own, so that remove_pending removes it from here.
void take_over_cleanup();

// Empties the folder open as `fd` (subfolders too, a few levels deep) with
// async-signal-safe calls only; the folder itself stays.
void empty_folder(int fd);

// Removes everything pending now: kills the helper group, removes the
// temporary files, empties and removes the scratch folders. Async-signal-
// safe; also what the handler and the exit hook call.
void remove_pending();

// The program's own children start with the handlers of their parent: a
// child calls this first, so that a signal ends it without touching what
// the parent registered.
void leave_cleanup_to_parent();

}  // namespace etudes::toolkit

#endif
