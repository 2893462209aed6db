// An output replaced whole, written through its descriptor, or written
// directly; and the checks between outputs.
#include "output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "cleanup.h"
#include "descriptors.h"
#include "helper_process.h"

namespace etudes::toolkit {

namespace {

// Where an output name leads: an open descriptor of this process, or a path
// (links followed) that may not exist yet.
struct Destination {
  int fd = -1;         // the descriptor the name stands for, or -1
  std::string target;  // otherwise the file the links lead to
};

// The folder part of path, with its final '/' ("" for a bare name).
std::string_view folder_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// If path names an entry of this process's descriptor folder (/proc/PID/fd,
// which /dev/fd, /proc/self/fd and /proc/thread-self/fd lead to), the
// descriptor's number; else -1.
int descriptor_named(const std::string& path) {
  const std::string_view folder = folder_of(path);
  const std::string_view number = std::string_view(path).substr(folder.size());
  if (folder.empty() || number.empty() || number.size() > 9 ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  char* real = realpath(std::string(folder).c_str(), nullptr);
  if (real == nullptr) return -1;
  const std::string pid = std::to_string(getpid());
  const bool ours = real == "/proc/" + pid + "/fd" || real == "/proc/" + pid + "/task/" + pid + "/fd";
  free(real);
  return ours ? atoi(std::string(number).c_str()) : -1;
}

// Follows path through symbolic links until it reaches a file that is not
// a link (or does not exist: a dangling link names the file to create) or
// a descriptor name. False with errno (ELOOP, ENAMETOOLONG, ...) when the
// chain cannot be followed.
bool find_destination(const char* path, Destination& where) {
  if (strcmp(path, "-") == 0) {
    where.fd = STDOUT_FILENO;
    return true;
  }
  std::string at = path;
  for (int hops = 0;; ++hops) {
    if ((where.fd = descriptor_named(at)) >= 0) return true;
    struct stat info;
    if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    if (hops == 40) return errno = ELOOP, false;  // the kernel's own limit
    char link[PATH_MAX];
    const ssize_t n = readlink(at.c_str(), link, sizeof link);
    if (n < 0) return false;
    if (n == static_cast<ssize_t>(sizeof link)) return errno = ENAMETOOLONG, false;
    // A relative link is read from the folder that holds it.
    const std::string next(link, static_cast<size_t>(n));
    at = next[0] == '/' ? next : std::string(folder_of(at)) + next;
  }
  where.target = at;
  return true;
}

// The temporary file's name pattern: the target's name with ".XXXXXX",
// shortened where needed to keep the name within NAME_MAX bytes, cut
// between characters rather than inside a UTF-8 sequence.
std::string temp_pattern(const std::string& target) {
  constexpr size_t suffix = sizeof ".XXXXXX" - 1;
  const size_t start = folder_of(target).size();
  size_t end = target.size();
  if (end - start > NAME_MAX - suffix) {
    end = start + (NAME_MAX - suffix);
    while (end > start + 1 && (static_cast<unsigned char>(target[end]) & 0xC0) == 0x80) --end;
  }
  return target.substr(0, end) + ".XXXXXX";
}

// Writes all n bytes, retrying short writes; false with errno.
bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t done = write(fd, p, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

// The device and inode of an output name that exists, for same_output.
bool identity(const Destination& where, struct stat& info) {
  if (where.fd >= 0) return fstat(where.fd, &info) == 0;
  return stat(where.target.c_str(), &info) == 0;
}

// The target with its folder made absolute and free of links, so that two
// spellings of one path compare equal even before the file exists.
std::string canonical(const std::string& target) {
  const std::string_view folder = folder_of(target);
  char* real = realpath(folder.empty() ? "." : std::string(folder).c_str(), nullptr);
  if (real == nullptr) return target;
  std::string whole = std::string(real) + "/" + target.substr(folder.size());
  free(real);
  return whole;
}

// The files this run has written and put in place, by device and inode.
// Two names can lead to one file where no check before the writing can
// tell: on a file system that ignores case, OUT.M and out.m are one name,
// and neither exists when the outputs are compared. So a temporary file is
// renamed into place only if its name does not now lead to one of these.
struct FileIdentity {
  dev_t dev;
  ino_t ino;
};
constexpr int max_written = 16;
FileIdentity written_files[max_written];
int written_count = 0;

void remember_written(const struct stat& info) {
  if (written_count < max_written) written_files[written_count++] = {info.st_dev, info.st_ino};
}

bool already_written(const struct stat& info) {
  return std::any_of(written_files, written_files + written_count,
                     [&info](const FileIdentity& f) { return f.dev == info.st_dev && f.ino == info.st_ino; });
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::fail(Failure what, int error) {
  failure_ = what;
  errno = error;
  return false;
}

void OutputFile::discard() {
  if (stream_ != nullptr && stream_ != stdout)
    fclose(stream_);
  else if (stream_ == nullptr && fd_ >= 0 && kind_ != Kind::standard_output)
    close(fd_);
  stream_ = nullptr;
  fd_ = -1;
  write_error_ = 0;
  if (slot_ >= 0) {
    const SignalsHeld held;
    unlink(temp_);
    forget_file(slot_);
    slot_ = -1;
  }
  kind_ = Kind::none;
}

bool OutputFile::open_descriptor(int fd) {
  if (fd == STDOUT_FILENO) {  // shared with the program's own printing
    kind_ = Kind::standard_output;
    fd_ = STDOUT_FILENO;
    return true;
  }
  // A descriptor open for reading only cannot be written through.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return fail(Failure::path, EBADF);
  fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (fd_ < 0) return fail(Failure::path, errno);
  kind_ = Kind::descriptor;
  return true;
}

bool OutputFile::open(const char* path) {
  discard();
  failure_ = Failure::none;
  standard_output_ = strcmp(path, "-") == 0;
  existed_ = false;
  Destination where;
  if (!find_destination(path, where)) return fail(Failure::path, errno);
  // A name for a descriptor the program was not given names no open
  // descriptor, as the shell would find: the number may since have gone to
  // a file of the program's own (a temporary file), which it must not
  // stand for.
  if (where.fd >= 0 && !standard_output_ && !given_descriptor(where.fd)) return fail(Failure::path, EBADF);
  if (where.fd >= 0) return open_descriptor(where.fd);
  if (where.target.size() >= sizeof target_) return fail(Failure::path, ENAMETOOLONG);
  *std::copy(where.target.begin(), where.target.end(), target_) = '\0';
  struct stat info;
  if (stat(target_, &info) == 0) {
    if (S_ISDIR(info.st_mode)) return fail(Failure::path, EISDIR);
    if (!S_ISREG(info.st_mode)) {
      // A FIFO or a device has no folder entry to replace: write it as it is.
      fd_ = ::open(target_, O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd_ < 0) return fail(Failure::path, errno);
      kind_ = Kind::direct;
      return true;
    }
    // Refuse a file the caller may not write, as writing it in place would.
    if (access(target_, W_OK) != 0) return fail(Failure::path, errno);
    old_ = info;
    existed_ = true;
  } else if (errno != ENOENT) {
    return fail(Failure::path, errno);
  }
  const std::string pattern = temp_pattern(target_);
  if (pattern.size() >= sizeof temp_) return fail(Failure::path, ENAMETOOLONG);
  *std::copy(pattern.begin(), pattern.end(), temp_) = '\0';
  // The file and its slot come into being together, as far as the cleanup
  // signals can tell.
  const SignalsHeld held;
  fd_ = mkostemp(temp_, O_CLOEXEC);  // mode 0600 until commit
  if (fd_ >= 0 && (slot_ = remember_file(temp_)) < 0) {
    const int error = errno;
    close(fd_);
    fd_ = -1;
    unlink(temp_);
    errno = error;
  }
  // The target may well be writable: say that the folder is the obstacle.
  if (fd_ < 0) return fail(existed_ ? Failure::temporary : Failure::path, errno);
  kind_ = Kind::replace;
  return true;
}

// The stream of an output other than standard output writes through these
// two functions, so that the first failed write keeps its own reason: the
// error indicator of a stream says only that some write failed, and errno
// may have changed since.
ssize_t OutputFile::write_bytes(void* cookie, const char* data, size_t size) {
  auto* out = static_cast<OutputFile*>(cookie);
  if (write_all(out->fd_, data, size)) return static_cast<ssize_t>(size);
  if (out->write_error_ == 0) out->write_error_ = errno;
  return 0;  // fopencookie's sign of failure: a negative count is taken as a huge one
}

int OutputFile::close_descriptor(void* cookie) {
  auto* out = static_cast<OutputFile*>(cookie);
  const int closed = close(out->fd_);
  out->fd_ = -1;
  return closed;
}

std::FILE* OutputFile::stream() {
  if (stream_ != nullptr || fd_ < 0) return stream_;
  if (kind_ == Kind::standard_output) return stream_ = stdout;
  stream_ = fopencookie(this, "w", {nullptr, write_bytes, nullptr, close_descriptor});
  if (stream_ == nullptr && write_error_ == 0) write_error_ = errno != 0 ? errno : ENOMEM;
  return stream_;
}

const char* OutputFile::name() const {
  if (kind_ == Kind::replace) return temp_;
  if (kind_ == Kind::direct) return target_;
  return nullptr;
}

std::uint64_t OutputFile::write_offset() const {
  if (kind_ != Kind::standard_output && kind_ != Kind::descriptor) return 0;
  const int flags = fcntl(fd_, F_GETFL);
  struct stat info;
  if (flags >= 0 && (flags & O_APPEND) != 0 && fstat(fd_, &info) == 0 && info.st_size > 0)
    return static_cast<std::uint64_t>(info.st_size);
  const off_t at = lseek(fd_, 0, SEEK_CUR);
  // What the stream holds but has not written yet lands before our bytes.
  const long pending = stream_ != nullptr ? static_cast<long>(__fpending(stream_)) : 0;
  return at > 0 ? static_cast<std::uint64_t>(at) + static_cast<std::uint64_t>(pending) : 0;
}

// Why a child process: the producer opens its file by name and neither
// checks its writes nor reports anything, so its own file could be cut
// short (a full disk, a size limit) without a sign. Here it writes into a
// pipe, which fails only when nobody reads, while this process sees every
// byte and every failure of the real output. A child, because the pipe must
// be drained while the producer writes.
bool OutputFile::write_by_name(void (*produce)(const char* name, void* context), void* context,
                               std::string_view ending) {
  constexpr size_t max_ending = 32;
  if (fd_ < 0 || ending.size() > max_ending) return fail(Failure::write, EINVAL);
  // What the stream holds goes first (for standard output, whatever the
  // program printed before).
  std::FILE* before = kind_ == Kind::standard_output ? stdout : stream_;
  if (before != nullptr && fflush(before) != 0) return fail(Failure::write, errno);
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return fail(Failure::write, errno);
  struct Producer {
    void (*produce)(const char*, void*);
    void* context;
    int write_end;
  } producer{produce, context, pipe_fds[1]};
  const pid_t pid = start_child(
      [](void* p) {
        const auto* job = static_cast<const Producer*>(p);
        char name[32];
        snprintf(name, sizeof name, "/dev/fd/%d", job->write_end);
        job->produce(name, job->context);
      },
      &producer, pipe_fds[0]);
  if (pid < 0) {
    const int error = errno;
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return fail(Failure::write, error);
  }
  close(pipe_fds[1]);

  // Copy, keeping the last bytes to compare with `ending`.
  char tail[max_ending];
  size_t tail_size = 0;
  char buffer[1 << 16];
  int write_error = 0;
  for (;;) {
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const auto got = static_cast<size_t>(n);
    if (!write_all(fd_, buffer, got)) {
      write_error = errno;
      break;
    }
    if (got >= max_ending) {
      memcpy(tail, buffer + got - max_ending, max_ending);
      tail_size = max_ending;
    } else {
      const size_t keep = std::min(tail_size, max_ending - got);
      memmove(tail, tail + tail_size - keep, keep);
      memcpy(tail + keep, buffer, got);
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

// A nameless scratch file in TMPDIR (or /tmp): O_TMPFILE where the file
// system has it, else a file unlinked as soon as it is made.
namespace {
int open_scratch_file() {
  const char* dir = getenv("TMPDIR");
  if (dir == nullptr || *dir == '\0') dir = "/tmp";
  const int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
  std::string name = std::string(dir) + "/etudes-XXXXXX";
  const int made = mkostemp(name.data(), O_CLOEXEC);
  if (made >= 0) unlink(name.c_str());
  return made;
}
}  // namespace

// Why a scratch file and not a pipe: the producer writes its whole output
// before it returns, so something must hold the bytes meanwhile, and a
// pipe would need a second thread or process to drain it. The program stays
// one thread; the scratch file has no name, so nothing of it outlives the run.
long OutputFile::write_by_name_here(long (*produce)(const char* name, void* context), void* context) {
  const auto failed = [this](int error) {
    fail(Failure::write, error);
    return -1L;
  };
  if (fd_ < 0) return failed(EINVAL);
  std::FILE* before = kind_ == Kind::standard_output ? stdout : stream_;
  if (before != nullptr && fflush(before) != 0) return failed(errno);
  const int scratch = open_scratch_file();
  if (scratch < 0) return failed(errno);
  char name[32];
  snprintf(name, sizeof name, "/dev/fd/%d", scratch);
  const long result = produce(name, context);
  int error = 0;
  char buffer[1 << 16];
  if (lseek(scratch, 0, SEEK_SET) != 0) error = errno;
  while (error == 0) {
    const ssize_t n = read(scratch, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    if (!write_all(fd_, buffer, static_cast<size_t>(n))) error = errno;
  }
  close(scratch);
  if (error != 0) return failed(error);
  return result;
}

bool OutputFile::commit() {
  if (kind_ == Kind::none) return fail(Failure::write, EBADF);
  bool ok = true;
  int error = 0;
  if (stream_ != nullptr) {
    ok = fflush(stream_) == 0 && !ferror(stream_);
    // The first failed write's own reason; for standard output, whose
    // writes are not seen one by one, what errno holds, or EIO.
    error = write_error_ != 0 ? write_error_ : errno != 0 ? errno : EIO;
  } else if (write_error_ != 0) {
    ok = false, error = write_error_;  // the stream could not be made
  }
  if (ok && kind_ == Kind::replace && !finish_temporary()) ok = false, error = errno;
  // What the output is, to know it again; only a regular file can be
  // replaced under another name.
  struct stat written;
  const bool regular = fd_ >= 0 && fstat(fd_, &written) == 0 && S_ISREG(written.st_mode);
  if (kind_ != Kind::standard_output) {
    const int closed = stream_ != nullptr ? fclose(stream_) : close(fd_);
    if (ok && closed != 0) ok = false, error = write_error_ != 0 ? write_error_ : errno;
    stream_ = nullptr;
    fd_ = -1;
  }
  Failure why = Failure::write;
  if (ok && kind_ == Kind::replace) {
    struct stat there;
    if (stat(target_, &there) == 0 && already_written(there)) {
      ok = false, error = EEXIST, why = Failure::same_file;  // the first one stays
    } else {
      const SignalsHeld held;
      if (rename(temp_, target_) != 0) {
        ok = false, error = errno;
      } else {
        forget_file(slot_);
        slot_ = -1;
      }
    }
  }
  if (!ok) {
    discard();
    return fail(why, error);
  }
  if (regular) remember_written(written);
  // Done with it: standard output is the program's again, not to be closed.
  stream_ = nullptr;
  fd_ = -1;
  kind_ = Kind::none;
  return true;
}

// Gives the temporary file the old file's owner, group and mode, or for a
// new file the mode fopen(path, "w") would have given it. The owner is
// kept where the caller may set it (root), the group where the caller
// belongs to it; otherwise the file is the caller's, as any new file is,
// and no rights go further than the old file gave them: without the old
// owner the set-user-ID bit goes, and without the old group the
// set-group-ID bit goes and the new group gets no more than the old file
// gave its other users. The owner goes first, as changing it clears the
// set-ID bits.
bool OutputFile::finish_temporary() {
  mode_t mode;
  if (existed_) {
    if (fchown(fd_, old_.st_uid, old_.st_gid) != 0) (void)!fchown(fd_, static_cast<uid_t>(-1), old_.st_gid);
    mode = old_.st_mode & 07777;
    struct stat now;
    if (fstat(fd_, &now) != 0) return false;
    if (now.st_uid != old_.st_uid) mode &= ~S_ISUID;
    if (now.st_gid != old_.st_gid) {
      const mode_t others_as_group = (mode & S_IRWXO) << 3;
      mode = (mode & ~(S_ISGID | S_IRWXG)) | (mode & S_IRWXG & others_as_group);
    }
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  return fchmod(fd_, mode) == 0;
}

int output_failed(const Program& p, const OutputFile& out, const char* path, const char* producer_failed) {
  const int error = errno;
  using Failure = OutputFile::Failure;
  const char* reason = out.failure() == Failure::producer ? producer_failed : strerror(error);
  if (out.failure() == Failure::temporary)
    return fail(p, "cannot create a temporary file beside '%s': %s", path, reason);
  if (out.failure() == Failure::same_file)
    return fail(p, "cannot write '%s': it has become the file of another output", path);
  if (out.is_standard_output()) {
    if (out.failure() == Failure::producer) return fail(p, "cannot write to standard output: %s", reason);
    return stdout_failed(p, error);
  }
  return fail(p, "cannot write '%s': %s", path, reason);
}

bool names_descriptor(const char* path) {
  Destination where;
  return find_destination(path, where) && where.fd >= 0;
}

bool same_output(const char* a, const char* b) {
  if (strcmp(a, b) == 0) return true;
  Destination first, second;
  if (!find_destination(a, first) || !find_destination(b, second)) return false;
  if (first.fd >= 0 && first.fd == second.fd) return true;
  if (first.fd < 0 && second.fd < 0 && canonical(first.target) == canonical(second.target)) return true;
  struct stat one, other;
  return identity(first, one) && identity(second, other) && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino && !S_ISCHR(one.st_mode);
}

int refuse_terminal(const Program& p, const OutputFile& out, const char* what) {
  if (out.descriptor() < 0 || !isatty(out.descriptor())) return 0;
  return fail(p, "refusing to write %s to a terminal: give an output file, or redirect standard output",
              what);
}

}  // namespace etudes::toolkit
