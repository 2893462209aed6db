// Processes a program starts: a child of its own that computes beside it,
// and a helper program (GNU Octave) that runs in a private scratch folder,
// in a process group of its own, and dies with the program.
#ifndef ETUDES_TOOLKIT_HELPER_PROCESS_H
#define ETUDES_TOOLKIT_HELPER_PROCESS_H

#include <limits.h>
#include <sys/types.h>

#include <string>

namespace etudes::toolkit {

// Runs body(context) in a forked child, which then _exits with status 0.
// The child leaves every cleanup to this process, dies with it
// (PR_SET_PDEATHSIG), and closes `close_in_child` (-1: none) first. The
// child's pid, or -1 with errno.
pid_t start_child(void (*body)(void* context), void* context, int close_in_child);

// Waits for the child pid; true if it exited with status 0.
bool child_succeeded(pid_t pid);

// A private folder for the files a helper program reads and writes:
// PREFIX.XXXXXX under $TMPDIR (or /tmp), mode 0700. It and everything in it,
// whoever made it, are removed when it goes, and by the cleanup on a fatal
// signal or exit.
class ScratchFolder {
 public:
  ScratchFolder() = default;
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Makes the folder. False with errno.
  bool create(const char* prefix);

  const char* path() const { return path_; }
  // The path of the file `name` in the folder.
  std::string file(const char* name) const { return std::string(path_) + "/" + name; }

 private:
  char path_[PATH_MAX] = {};
  int fd_ = -1;  // the folder, open, for emptying it
  int slot_ = -1;
};

// Runs the helper program argv[0] (looked up in PATH) with arguments argv
// (null-terminated) in the scratch folder, with TMPDIR pointing there too
// (so that whatever the helper and its own children make goes with the
// folder), standard input from /dev/null and standard output and error
// into the file `log` there (created, mode 0600). The helper runs in a
// process group of its own, which is killed whole when it ends and when
// this program ends, however it ends: a small supervisor process between
// them, which the kernel tells of the program's end, kills the group and
// removes what the program left pending even when a SIGKILL gave the
// program no time to. No grandchild outlives it. Returns the helper's
// wait status; -1 with errno when it could not be started (ENOENT: no
// such program in PATH).
int run_helper(const char* const argv[], const ScratchFolder& scratch, const char* log);

}  // namespace etudes::toolkit

#endif
