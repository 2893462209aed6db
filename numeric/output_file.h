// One output of a numeric program, written so that nothing half-written is
// ever left under the user's name. A regular file (or a name that does not
// exist yet) is written to a temporary file beside it, which replaces it
// only once every write, the flush and the close succeeded; "-" (standard
// output), a FIFO or a character device is written directly, with the same
// checks. Also the scratch folder of the helper programs a numeric program
// runs, which leaves nothing behind either. Internal to the numeric
// programs: never part of a library.
#ifndef ETUDES_NUMERIC_OUTPUT_FILE_H
#define ETUDES_NUMERIC_OUTPUT_FILE_H

#include <limits.h>
#include <sys/stat.h>

#include <cstdio>
#include <string_view>

namespace etudes::numeric {

// Call once before the first output or scratch folder is made. SIGXFSZ is
// ignored, so that a file size limit fails the write (EFBIG), which is
// reported like any other write error, instead of killing the program.
// SIGINT, SIGTERM, SIGHUP and SIGPIPE (unless ignored from the start)
// remove every pending temporary file and scratch folder, then end the
// program by the same signal.
void prepare_output_signals();

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an uncommitted temporary file is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Where a call went wrong, so that the program can word its message.
  enum class Failure {
    none,
    path,       // the output cannot be written (a folder, no permission, ...): errno
    temporary,  // the output exists but no temporary file can be made beside it: errno
    write,      // a write, the flush, the close or the rename failed: errno
    producer,   // write_by_name's producer did not deliver its complete output
  };

  // Prepares the output named by path: "-" for standard output; a FIFO or a
  // character device is opened directly; anything else gets a temporary
  // file beside the file that path names (symbolic links followed). Every
  // argument should be checked before: from here on the folder is touched.
  // False with errno and failure() on failure.
  bool open(const char* path);

  // The stream to write the output to (opened on first use).
  std::FILE* stream() const;

  // For a writer that opens its file by name itself and reports nothing:
  // runs produce(name, context) in a child process, with name a path that
  // leads into a pipe, and copies every byte that comes out of the pipe to
  // the output with checked writes. The output counts as complete only if
  // the child ended normally and the bytes end with `ending` (at most 32
  // bytes). False with failure() write (errno) or producer.
  bool write_by_name(void (*produce)(const char* name, void* context), void* context,
                     std::string_view ending);

  // Flushes and closes the output; a temporary file then takes the old
  // file's mode (and its owner and group where the caller may set them; a
  // new file gets 0666 minus the umask) and is renamed over it. False with
  // errno and failure() write on any failure; the temporary file is then
  // removed and the old file left as it was.
  bool commit();

  // Whether the last open() was given "-", also once commit() has failed
  // (or succeeded): the message about a failure names the output.
  bool is_standard_output() const { return standard_output_; }
  Failure failure() const { return failure_; }

 private:
  enum class Kind { none, standard_output, direct, replace };

  bool fail(Failure what, int error);
  bool finish_temporary();
  void discard();

  Kind kind_ = Kind::none;
  bool standard_output_ = false;
  Failure failure_ = Failure::none;
  int fd_ = -1;
  mutable std::FILE* stream_ = nullptr;
  bool existed_ = false;        // the target existed: carry its mode, owner and group
  struct stat old_ {};          // its status when open() looked
  char target_[PATH_MAX] = {};  // the file the temporary file replaces
  int pending_ = -1;            // the temporary file's slot for the signal handler
};

// A private folder for the files a helper program reads and writes:
// PREFIX.XXXXXX under $TMPDIR (or /tmp), mode 0700. The files it is told of
// and the folder are removed when it goes, and by the cleanup signals.
class ScratchFolder {
 public:
  ScratchFolder() = default;
  ~ScratchFolder();  // removes every file in the folder, then the folder
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Makes the folder. False with errno.
  bool create(const char* prefix);

  // The path of the file `name` in the folder, which the cleanup signals
  // remove from now on (name it before the file is made). Null with errno
  // (ENAMETOOLONG, or EMFILE past the number of files a process may have
  // pending).
  const char* add(const char* name);

  const char* path() const { return path_; }

 private:
  static constexpr int max_files = 8;
  char path_[PATH_MAX] = {};
  int folder_slot_ = -1;
  int file_slots_[max_files] = {};
  int n_files_ = 0;
};

// Runs the helper program argv[0] (looked up in PATH) with arguments argv
// (null-terminated) in the folder `cwd`, standard input from /dev/null and
// standard output and error into the file `log` (created, mode 0600). The
// helper ends with this process: it gets SIGKILL when this process dies.
// Returns its wait status; -1 with errno when it could not be started
// (ENOENT: no such program in PATH).
int run_helper(const char* const argv[], const char* cwd, const char* log);

}  // namespace etudes::numeric

#endif
