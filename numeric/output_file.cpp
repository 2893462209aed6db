#include "output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace etudes::numeric {

namespace {

// The signals after which no temporary file may stay behind.
constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The temporary files and scratch folders that exist now, for the signal
// handler. A slot is filled and emptied only while the cleanup signals are
// blocked, so the handler never sees half a path.
constexpr int max_pending = 16;
char pending_paths[max_pending][PATH_MAX];
volatile sig_atomic_t pending_used[max_pending];
constexpr int max_pending_folders = 2;
char pending_folder_paths[max_pending_folders][PATH_MAX];
volatile sig_atomic_t pending_folder_used[max_pending_folders];

// Removes the pending temporary files, then the scratch folders they
// emptied, and dies of the signal: SA_RESETHAND has restored the default
// action, which the re-raised signal meets as soon as the handler returns
// and unblocks it. unlink, rmdir and raise are async-signal-safe.
void remove_pending_and_reraise(int signal_number) {
  for (int i = 0; i < max_pending; ++i)
    if (pending_used[i]) unlink(pending_paths[i]);
  for (int i = 0; i < max_pending_folders; ++i)
    if (pending_folder_used[i]) rmdir(pending_folder_paths[i]);
  raise(signal_number);
}

// Blocks the cleanup signals for its lifetime.
class CleanupSignalsBlocked {
 public:
  CleanupSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : cleanup_signals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~CleanupSignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
  CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;
  const sigset_t& old() const { return old_; }

 private:
  sigset_t old_;
};

// In a child that produces output: the cleanup handlers are the parent's
// business, and the child dies with its parent (through a closed pipe, or
// PR_SET_PDEATHSIG while it is computing).
void leave_cleanup_to_parent(pid_t parent) {
  for (int s : cleanup_signals) {
    struct sigaction current;
    if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == remove_pending_and_reraise)
      std::signal(s, SIG_DFL);
  }
  std::signal(SIGPIPE, SIG_DFL);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
}

// Copies text into out; false if it does not fit.
bool copy_text(char (&out)[PATH_MAX], std::string_view text) {
  if (text.size() >= sizeof out) return false;
  *std::copy(text.begin(), text.end(), out) = '\0';
  return true;
}

// Puts path into a free slot of `paths`; the slot's index, or -1 with errno
// (EMFILE: no free slot, ENAMETOOLONG). Call with the cleanup signals
// blocked.
template <int N>
int claim_slot(char (&paths)[N][PATH_MAX], volatile sig_atomic_t (&used)[N], std::string_view path) {
  int slot = 0;
  while (slot < N && used[slot]) ++slot;
  if (slot == N) return errno = EMFILE, -1;
  if (!copy_text(paths[slot], path)) return errno = ENAMETOOLONG, -1;
  used[slot] = 1;
  return slot;
}

// The folder part of path, with its final '/' ("" for a bare name).
std::string_view folder_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// Follows symbolic links from path to the name of the file they lead to,
// which need not exist (a dangling link makes the file it names). False
// with errno for a loop or a name too long.
bool resolve_links(const char* path, char (&out)[PATH_MAX]) {
  if (!copy_text(out, path)) return errno = ENAMETOOLONG, false;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(out, &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    char link[PATH_MAX];
    const ssize_t n = readlink(out, link, sizeof link);
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) >= sizeof link) return errno = ENAMETOOLONG, false;
    const std::string_view text(link, static_cast<std::size_t>(n));
    char joined[PATH_MAX];
    const std::string_view folder = text.front() == '/' ? std::string_view() : folder_of(out);
    if (folder.size() + text.size() >= sizeof joined) return errno = ENAMETOOLONG, false;
    // (std::copy, not memcpy: an absolute link's folder is an empty view
    // with no data at all, which memcpy may not be given)
    *std::copy(text.begin(), text.end(), std::copy(folder.begin(), folder.end(), joined)) = '\0';
    std::memcpy(out, joined, sizeof joined);
  }
  return errno = ELOOP, false;
}

// target's folder and name with ".XXXXXX" for mkstemp, the name cut short
// where the whole would pass NAME_MAX.
bool temporary_pattern(const char* target, char (&out)[PATH_MAX]) {
  constexpr std::string_view suffix = ".XXXXXX";
  const std::string_view path = target;
  const std::string_view folder = folder_of(path);
  std::string_view name = path.substr(folder.size());
  name = name.substr(0, std::min(name.size(), NAME_MAX - suffix.size()));
  if (folder.size() + name.size() + suffix.size() >= sizeof out) return errno = ENAMETOOLONG, false;
  char* p = std::copy(folder.begin(), folder.end(), out);
  p = std::copy(name.begin(), name.end(), p);
  p = std::copy(suffix.begin(), suffix.end(), p);
  *p = '\0';
  return true;
}

// Writes all n bytes, retrying short writes; false with errno.
bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t done = write(fd, p, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

// Waits for the child pid; true if it exited with status 0.
bool child_succeeded(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void prepare_output_signals() {
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = remove_pending_and_reraise;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int s : cleanup_signals) {
    // A signal ignored from the start (nohup, a background job) stays ignored.
    struct sigaction old;
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) sigaction(s, &action, nullptr);
  }
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::fail(Failure what, int error) {
  failure_ = what;
  errno = error;
  return false;
}

void OutputFile::discard() {
  if (stream_ != nullptr && stream_ != stdout)
    std::fclose(stream_);
  else if (fd_ >= 0 && kind_ != Kind::standard_output)
    close(fd_);
  stream_ = nullptr;
  fd_ = -1;
  if (pending_ >= 0) {
    const CleanupSignalsBlocked blocked;
    unlink(pending_paths[pending_]);
    pending_used[pending_] = 0;
    pending_ = -1;
  }
  kind_ = Kind::none;
}

bool OutputFile::open(const char* path) {
  discard();
  failure_ = Failure::none;
  standard_output_ = std::strcmp(path, "-") == 0;
  if (standard_output_) {
    kind_ = Kind::standard_output;
    fd_ = STDOUT_FILENO;
    return true;
  }
  struct stat info;
  existed_ = stat(path, &info) == 0;
  if (!existed_ && errno != ENOENT) return fail(Failure::path, errno);
  if (existed_ && S_ISDIR(info.st_mode)) return fail(Failure::path, EISDIR);
  if (existed_ && !S_ISREG(info.st_mode)) {
    // A FIFO or a device has no folder entry to replace: write it as it is.
    fd_ = ::open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) return fail(Failure::path, errno);
    kind_ = Kind::direct;
    return true;
  }
  // Refuse a file the caller may not write, as writing it in place would.
  if (existed_ && access(path, W_OK) != 0) return fail(Failure::path, errno);
  old_ = info;
  if (!resolve_links(path, target_)) return fail(Failure::path, errno);
  char pattern[PATH_MAX];
  if (!temporary_pattern(target_, pattern)) return fail(Failure::path, errno);
  // The file and its slot come into being together, as far as the cleanup
  // signals can tell.
  const CleanupSignalsBlocked blocked;
  int slot = 0;
  while (slot < max_pending && pending_used[slot]) ++slot;
  if (slot == max_pending) return fail(Failure::temporary, EMFILE);
  fd_ = mkostemp(pattern, O_CLOEXEC);
  if (fd_ < 0) return fail(existed_ ? Failure::temporary : Failure::path, errno);
  std::memcpy(pending_paths[slot], pattern, sizeof pattern);
  pending_used[slot] = 1;
  pending_ = slot;
  kind_ = Kind::replace;
  return true;
}

std::FILE* OutputFile::stream() const {
  if (stream_ == nullptr && fd_ >= 0) stream_ = kind_ == Kind::standard_output ? stdout : fdopen(fd_, "w");
  return stream_;
}

// Why a child process: the producer opens its file by name and neither
// checks its writes nor reports anything, so its own file could be cut
// short (a full disk, a size limit) without a sign. Here it writes into a
// pipe, which fails only when nobody reads, while this process sees every
// byte and every failure of the real output. A child, because the pipe must
// be drained while the producer writes.
bool OutputFile::write_by_name(void (*produce)(const char* name, void* context), void* context,
                               std::string_view ending) {
  constexpr std::size_t max_ending = 32;
  if (fd_ < 0 || ending.size() > max_ending) return fail(Failure::write, EINVAL);
  if (stream_ != nullptr && std::fflush(stream_) != 0) return fail(Failure::write, errno);
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return fail(Failure::write, errno);
  pid_t pid;
  {
    // The child starts with the cleanup signals blocked, until it has put
    // their default actions back.
    const CleanupSignalsBlocked blocked;
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
      leave_cleanup_to_parent(parent);
      sigprocmask(SIG_SETMASK, &blocked.old(), nullptr);
      close(pipe_fds[0]);
      if (fd_ != STDOUT_FILENO) close(fd_);
      char name[32];
      std::snprintf(name, sizeof name, "/dev/fd/%d", pipe_fds[1]);
      produce(name, context);
      _exit(0);
    }
  }
  if (pid < 0) {
    const int error = errno;
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return fail(Failure::write, error);
  }
  close(pipe_fds[1]);

  // Copy, keeping the last bytes to compare with `ending`.
  char tail[max_ending];
  std::size_t tail_size = 0;
  char buffer[1 << 16];
  int write_error = 0;
  for (;;) {
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const auto got = static_cast<std::size_t>(n);
    if (!write_all(fd_, buffer, got)) {
      write_error = errno;
      break;
    }
    if (got >= max_ending) {
      std::memcpy(tail, buffer + got - max_ending, max_ending);
      tail_size = max_ending;
    } else {
      const std::size_t keep = std::min(tail_size, max_ending - got);
      std::memmove(tail, tail + tail_size - keep, keep);
      std::memcpy(tail + keep, buffer, got);
      tail_size = keep + got;
    }
  }
  if (write_error != 0) kill(pid, SIGKILL);
  close(pipe_fds[0]);
  const bool finished = child_succeeded(pid);
  if (write_error != 0) return fail(Failure::write, write_error);
  const std::string_view last(tail, tail_size);
  if (!finished || last.size() < ending.size() || last.substr(last.size() - ending.size()) != ending)
    return fail(Failure::producer, 0);
  return true;
}

bool OutputFile::commit() {
  if (kind_ == Kind::none) return fail(Failure::write, EBADF);
  bool ok = stream_ == nullptr || (std::fflush(stream_) == 0 && !std::ferror(stream_));
  int error = ok ? 0 : errno;
  if (ok && kind_ == Kind::replace && !finish_temporary()) ok = false, error = errno;
  if (kind_ != Kind::standard_output) {
    const int closed = stream_ != nullptr ? std::fclose(stream_) : close(fd_);
    if (ok && closed != 0) ok = false, error = errno;
    stream_ = nullptr;
    fd_ = -1;
  }
  if (ok && kind_ == Kind::replace) {
    const CleanupSignalsBlocked blocked;
    if (rename(pending_paths[pending_], target_) != 0) {
      ok = false, error = errno;
    } else {
      pending_used[pending_] = 0;
      pending_ = -1;
    }
  }
  if (!ok) {
    discard();
    return fail(Failure::write, error);
  }
  kind_ = Kind::none;
  return true;
}

// Gives the temporary file the old file's owner, group and mode (the owner
// first: changing it may clear set-user-ID bits), or the mode a new file
// would get from fopen. A set-user-ID or set-group-ID bit is carried only
// with the owner or group it belongs to.
bool OutputFile::finish_temporary() {
  mode_t mode;
  if (existed_) {
    mode = old_.st_mode & 07777;
    if (fchown(fd_, old_.st_uid, old_.st_gid) != 0) {
      mode &= ~S_ISUID;
      // The group alone, where the caller belongs to it.
      if (fchown(fd_, static_cast<uid_t>(-1), old_.st_gid) != 0) mode &= ~S_ISGID;
    }
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  return fchmod(fd_, mode) == 0;
}

ScratchFolder::~ScratchFolder() {
  if (folder_slot_ < 0) return;
  const CleanupSignalsBlocked blocked;
  // Whatever a helper left beside the named files goes too.
  if (DIR* dir = opendir(path_)) {
    while (const dirent* entry = readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
  }
  for (int i = 0; i < n_files_; ++i) pending_used[file_slots_[i]] = 0;
  rmdir(path_);
  pending_folder_used[folder_slot_] = 0;
}

bool ScratchFolder::create(const char* prefix) {
  if (folder_slot_ >= 0) return errno = EEXIST, false;
  const char* tmp = std::getenv("TMPDIR");
  if (tmp == nullptr || tmp[0] == '\0') tmp = "/tmp";
  const int n = std::snprintf(path_, sizeof path_, "%s/%s.XXXXXX", tmp, prefix);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof path_) return errno = ENAMETOOLONG, false;
  // The folder and its slot come into being together, as far as the cleanup
  // signals can tell.
  const CleanupSignalsBlocked blocked;
  int slot = 0;
  while (slot < max_pending_folders && pending_folder_used[slot]) ++slot;
  if (slot == max_pending_folders) return errno = EMFILE, false;
  if (mkdtemp(path_) == nullptr) return false;
  std::memcpy(pending_folder_paths[slot], path_, sizeof path_);
  pending_folder_used[slot] = 1;
  folder_slot_ = slot;
  return true;
}

const char* ScratchFolder::add(const char* name) {
  if (folder_slot_ < 0) return errno = EBADF, nullptr;
  if (n_files_ == max_files) return errno = EMFILE, nullptr;
  char file[PATH_MAX];
  const int n = std::snprintf(file, sizeof file, "%s/%s", path_, name);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof file) return errno = ENAMETOOLONG, nullptr;
  const CleanupSignalsBlocked blocked;
  const int slot = claim_slot(pending_paths, pending_used, file);
  if (slot < 0) return nullptr;
  file_slots_[n_files_++] = slot;
  return pending_paths[slot];
}

int run_helper(const char* const argv[], const char* cwd, const char* log) {
  // Tells the parent why exec failed; closed by a successful exec.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  pid_t pid;
  int fork_error = 0;
  {
    // The child starts with the cleanup signals blocked, until it has put
    // their default actions back.
    const CleanupSignalsBlocked blocked;
    const pid_t parent = getpid();
    pid = fork();
    fork_error = errno;
    if (pid == 0) {
      leave_cleanup_to_parent(parent);
      sigprocmask(SIG_SETMASK, &blocked.old(), nullptr);
      int error = 0;
      const int in = ::open("/dev/null", O_RDONLY);
      const int out = chdir(cwd) == 0 ? ::open(log, O_WRONLY | O_CREAT | O_TRUNC, 0600) : -1;
      if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
          dup2(out, STDERR_FILENO) < 0) {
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
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (got == static_cast<ssize_t>(sizeof error)) return errno = error, -1;
  return status;
}

}  // namespace etudes::numeric
