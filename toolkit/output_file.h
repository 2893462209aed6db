// One output of a program, written so that nothing half-written is ever
// left under the user's name.
//
// - A regular file, or a name not taken yet, is never written in place: the
//   output goes to a temporary file beside it (symbolic links followed to
//   the file they name, even a dangling one), which is renamed over it only
//   once every write, the flush and the close succeeded, with the old
//   file's mode, and its owner and group where the caller may set them. A
//   fatal signal or exit() removes the temporary file (cleanup.h).
// - "-" is standard output. A name that stands for an open descriptor
//   (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a link to
//   one) is written through that descriptor, as a shell redirection would,
//   never replaced: `>> log` stays an append, and a pipe stays a pipe. The
//   descriptor must be one the program was given (descriptors.h): a name
//   for one that was not open at the start is EBADF.
// - A FIFO or a device has no folder entry to replace: it is opened and
//   written directly, with the same checks.
#ifndef ETUDES_TOOLKIT_OUTPUT_FILE_H
#define ETUDES_TOOLKIT_OUTPUT_FILE_H

#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "program.h"

namespace etudes::toolkit {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an uncommitted temporary file is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Where a call went wrong, so that the message can say so.
  enum class Failure {
    none,
    path,       // the output cannot be written (a folder, no permission, ...)
    temporary,  // the output exists but its folder takes no temporary file
    write,      // a write, the flush, the close, the mode or the rename failed
    producer,   // write_by_name's producer did not deliver its whole output
    same_file,  // commit found the name leading to a file this run has already written
  };

  // Prepares the output named by path. Check every argument before: from
  // here on the folder is touched. False with errno and failure().
  bool open(const char* path);

  // The stream to write (opened on first use); null with errno when the
  // stream cannot be made, and commit then fails with that errno, so that a
  // caller who writes nothing for want of a stream never puts an empty file
  // in the old one's place.
  std::FILE* stream();

  // For a writer that opens its file by name itself (and closes it before
  // commit): the temporary file, or the FIFO or device written directly;
  // null for standard output and descriptors, which have no name that
  // could be opened again without emptying what is already written.
  const char* name() const;

  // For a writer that opens its file by name itself and reports nothing:
  // runs produce(name, context) in a child process, with name a path that
  // leads into a pipe, and copies every byte that comes out of the pipe to
  // the output with checked writes. The output counts as complete only if
  // the child ended normally and the bytes end with `ending` (at most 32
  // bytes). False with failure() write (errno) or producer. The child holds
  // a copy of the caller's heap, which a leak checker that follows forks
  // (valgrind) counts as the child's: call it with no heap block alive.
  bool write_by_name(void (*produce)(const char* name, void* context), void* context,
                     std::string_view ending);

  // For a writer that opens its file by name itself and says how many bytes
  // it wrote (or -1): runs produce(name, context) in this process, with
  // name a path that leads to a nameless scratch file, then copies every
  // byte of it to the output with checked writes (what the stream holds
  // goes first). Returns produce's result; -1 with failure() write and
  // errno when the scratch file cannot be had or a read or write failed.
  long write_by_name_here(long (*produce)(const char* name, void* context), void* context);

  // Flushes and closes the output (standard output is only flushed) and
  // puts a temporary file in place. False with errno and failure() write;
  // the temporary file is then removed and the old file left as it was.
  // A name that now leads to a file that an earlier commit of this run
  // wrote (another output's name, on a file system that ignores case, or
  // a link made meanwhile) is not replaced: false with failure() same_file
  // and errno EEXIST, and the earlier output stays.
  bool commit();

  // The descriptor written to (-1 before open): for checks of the room
  // left, or whether it is a terminal.
  int descriptor() const { return fd_; }
  // Where the next byte lands: the end of a file opened to append, the
  // current offset of a descriptor, 0 for a new or replaced file.
  std::uint64_t write_offset() const;

  bool is_standard_output() const { return standard_output_; }  // open() was given "-"
  Failure failure() const { return failure_; }

 private:
  enum class Kind { none, standard_output, descriptor, direct, replace };

  static ssize_t write_bytes(void* cookie, const char* data, size_t size);
  static int close_descriptor(void* cookie);
  bool fail(Failure what, int error);
  bool open_descriptor(int fd);
  bool finish_temporary();
  void discard();

  Kind kind_ = Kind::none;
  bool standard_output_ = false;
  Failure failure_ = Failure::none;
  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  int write_error_ = 0;   // the first failed write's errno
  bool existed_ = false;  // the target existed: carry its mode, owner and group
  struct stat old_ {};    // its status when open() looked
  // The file written directly or replaced, and the temporary file. Arrays,
  // not strings: a child forked to produce the output holds no heap block
  // of its parent's at its end, which a leak check would count.
  char target_[PATH_MAX] = {};
  char temp_[PATH_MAX] = {};
  int slot_ = -1;  // its place among the files a signal removes
};

// One line on stderr for an output that failed, from its failure() and
// errno, and status 1: "cannot write 'PATH': REASON", "cannot write to
// standard output: REASON" or "cannot create a temporary file beside
// 'PATH': REASON" (same_file: "cannot write 'PATH': it has become the file
// of another output"; a program with several outputs says which, as it
// refuses two outputs that are one file). `producer_failed` words a
// failure of write_by_name's producer, which has no errno.
int output_failed(const Program& p, const OutputFile& out, const char* path,
                  const char* producer_failed = "the output stopped before its end");

// Whether an output name is "-" or stands for a descriptor (/dev/stdout,
// /dev/fd/N, ..., or a link to one), open or not: an output that open()
// writes through a descriptor rather than by its name.
bool names_descriptor(const char* path);

// Whether two output names lead to one file: the same text, the same file
// after the links are followed, the same descriptor, or the same device and
// inode. Two outputs of one run must never be one file; refuse such a pair
// before anything is written. Devices such as /dev/null are not one file
// with themselves in this sense: writing twice to them loses nothing.
bool same_output(const char* a, const char* b);

// For a program that would write binary data to standard output: if that
// is a terminal, one line saying so with a hint, as gzip does, and status
// 1; else 0. `what` names the data ("a PNG image").
int refuse_terminal(const Program& p, const OutputFile& out, const char* what);

}  // namespace etudes::toolkit

#endif
