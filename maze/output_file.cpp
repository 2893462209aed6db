// An output file replaced whole: a temporary file beside the target,
// renamed over it once complete, with the old file's mode, owner and group.
#include "output_file.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace etudes::maze {

namespace {

// The temporary files a signal must remove. The handler may call only
// async-signal-safe functions, so each path is copied here in advance and
// marked in use while its file exists. Program state, never a library's.
constexpr int max_pending = 4;
char pending_paths[max_pending][PATH_MAX];
volatile sig_atomic_t pending_in_use[max_pending];

constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Removes every pending temporary file, then lets the signal do what it
// would have done: restore the default disposition and raise it again (it
// is delivered as soon as the handler returns).
void remove_pending_and_reraise(int sig) {
  int saved = errno;
  for (int i = 0; i < max_pending; ++i)
    if (pending_in_use[i]) unlink(pending_paths[i]);
  signal(sig, SIG_DFL);
  raise(sig);
  errno = saved;
}

// Holds the cleanup signals back for its lifetime, so that a temporary file
// is never created, renamed or removed between the handler's two views of
// it: a signal that comes meanwhile is delivered at the end.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : cleanup_signals) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

// Follows `path` through symbolic links to the file they finally name,
// which need not exist: a dangling link names the file to create. False
// with errno (ELOOP, ENAMETOOLONG, ...) when the chain cannot be followed.
bool follow_links(std::string path, std::string& target) {
  for (int hops = 0;; ++hops) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    if (hops == 40) {  // the kernel's own limit
      errno = ELOOP;
      return false;
    }
    char link[PATH_MAX];
    ssize_t n = readlink(path.c_str(), link, sizeof link);
    if (n < 0) return false;
    if (n == static_cast<ssize_t>(sizeof link)) {
      errno = ENAMETOOLONG;
      return false;
    }
    // A relative link is read from the folder that holds it.
    std::string next(link, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    path = next[0] == '/' || slash == std::string::npos ? next : path.substr(0, slash + 1) + next;
  }
  target = path;
  return true;
}

// The temporary file's name pattern: the target's name with ".XXXXXX",
// its stem shortened where needed to keep the name within NAME_MAX bytes,
// cut between characters rather than inside a UTF-8 sequence.
std::string temp_pattern(const std::string& target) {
  constexpr size_t suffix = sizeof ".XXXXXX" - 1;
  const size_t start = target.rfind('/') + 1;  // 0 without a slash
  size_t end = target.size();
  if (end - start > NAME_MAX - suffix) {
    end = start + (NAME_MAX - suffix);
    while (end > start + 1 && (static_cast<unsigned char>(target[end]) & 0xC0) == 0x80) --end;
  }
  return target.substr(0, end) + ".XXXXXX";
}

}  // namespace

void prepare_output_signals() {
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = remove_pending_and_reraise;
  sigemptyset(&action.sa_mask);
  for (int sig : cleanup_signals) sigaddset(&action.sa_mask, sig);
  for (int sig : cleanup_signals) {
    // A signal ignored on entry stays ignored (nohup, SIGPIPE ignored by
    // the parent): the program then sees a failed write and cleans up.
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) sigaction(sig, &action, nullptr);
  }
}

OutputFile::~OutputFile() {
  if (stream_ != nullptr && stream_ != stdout) fclose(stream_);
  if (!temp_.empty()) {
    SignalsHeld held;
    unlink(temp_.c_str());
    forget_temp();
  }
}

// Creates the temporary file for target_ and registers it for removal by a
// signal, both while the signals are held. -1 with errno on failure.
int OutputFile::make_temp() {
  temp_ = temp_pattern(target_);
  SignalsHeld held;
  for (slot_ = 0; slot_ < max_pending && pending_in_use[slot_]; ++slot_) {
  }
  if (slot_ == max_pending || temp_.size() >= sizeof pending_paths[0]) {
    errno = slot_ == max_pending ? EMFILE : ENAMETOOLONG;
    temp_.clear();
    return -1;
  }
  int fd = mkstemp(temp_.data());  // mode 0600 until commit
  if (fd < 0) {
    temp_.clear();
    return -1;
  }
  memcpy(pending_paths[slot_], temp_.c_str(), temp_.size() + 1);
  pending_in_use[slot_] = 1;
  return fd;
}

// The temporary file is gone or renamed: nothing left to remove.
void OutputFile::forget_temp() {
  pending_in_use[slot_] = 0;
  temp_.clear();
}

bool OutputFile::open(const char* path) {
  if (strcmp(path, "-") == 0) {
    stream_ = stdout;
    return true;
  }
  if (!follow_links(path, target_)) return false;
  struct stat info;
  if (stat(target_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      errno = EISDIR;
      return false;
    }
    if (!S_ISREG(info.st_mode)) {  // a device or a FIFO: nothing to replace
      stream_ = fopen(target_.c_str(), "w");
      return stream_ != nullptr;
    }
    if (access(target_.c_str(), W_OK) != 0) return false;
    old_ = info;
    replacing_ = true;
  } else if (errno != ENOENT) {
    return false;
  }
  int fd = make_temp();
  if (fd < 0) {
    // The target may well be writable: say that the folder is the obstacle.
    if (replacing_) failure_ = "cannot create a temporary file beside";
    return false;
  }
  stream_ = fdopen(fd, "w");
  if (stream_ == nullptr) {
    int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  return true;
}

// Gives the temporary file the old file's owner, group and mode, or for a
// new file the mode fopen(path, "w") would have given it. The owner is
// kept where the caller may set it (root), the group where the caller
// belongs to it; otherwise the file is the caller's, as any new file is,
// and rights meant for someone else are not handed to the caller's group:
// without the old group, the group bits and set-group-ID go, without the
// old owner, set-user-ID. The owner goes first, as changing it clears the
// set-ID bits. Should fchmod fail, the file stays 0600.
void OutputFile::carry_attributes(int fd) const {
  if (!replacing_) {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return;
  }
  if (fchown(fd, old_.st_uid, old_.st_gid) != 0) fchown(fd, static_cast<uid_t>(-1), old_.st_gid);
  mode_t mode = old_.st_mode & 07777;
  struct stat now;
  if (fstat(fd, &now) != 0) return;
  if (now.st_uid != old_.st_uid) mode &= ~S_ISUID;
  if (now.st_gid != old_.st_gid) mode &= ~(S_ISGID | S_IRWXG);
  fchmod(fd, mode);
}

bool OutputFile::commit() {
  FILE* stream = stream_;
  stream_ = nullptr;
  bool ok = fflush(stream) == 0;
  int error = errno;
  if (ok && ferror(stream)) {  // an earlier flush failed; its reason is gone
    ok = false;
    error = EIO;
  }
  if (stream == stdout) {  // the program's to close
    errno = error;
    return ok;
  }
  if (ok && !temp_.empty()) carry_attributes(fileno(stream));
  if (fclose(stream) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && !temp_.empty()) {
    SignalsHeld held;
    if (rename(temp_.c_str(), target_.c_str()) != 0) {
      ok = false;
      error = errno;
    } else {
      forget_temp();
    }
  }
  errno = error;
  return ok;
}

}  // namespace etudes::maze
