// One output file of a maze program, replaced whole or not at all.
//
// A regular file is never written in place: the output goes to a temporary
// file beside it, which is renamed over it only when every write, the flush
// and the close succeeded. Internal to the maze programs: compiled into
// them, never into a module library, never installed.
#ifndef ETUDES_MAZE_OUTPUT_FILE_H
#define ETUDES_MAZE_OUTPUT_FILE_H

#include <stdio.h>
#include <sys/stat.h>

#include <string>

namespace etudes::maze {

// Call once at the start of a program that writes files. SIGXFSZ is
// ignored, so that a file-size limit (ulimit -f) makes the write fail with
// EFBIG and the program can report it, instead of killing the program.
// SIGINT, SIGTERM, SIGHUP and SIGPIPE (unless ignored on entry) remove
// every pending temporary file, then kill the program as they would have.
void prepare_output_signals();

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an uncommitted temporary file is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Prepares to write `path`; "-" names standard output. A symbolic link
  // is followed to the file it names, even a dangling one (that file is
  // then created). A regular file or a name not yet taken gets a temporary
  // file beside it; anything else (a device, a FIFO) is opened and written
  // directly. False with errno when the output cannot be written;
  // failure() then says what failed.
  bool open(const char* path);

  // The stream to write.
  FILE* stream() const { return stream_; }

  // The name to hand a function that opens the output itself (and closes
  // it before commit): the temporary file, or the file written directly;
  // null for standard output, which has no name that could be reopened
  // without emptying what is already written to it.
  const char* name() const {
    if (stream_ == stdout) return nullptr;
    return temp_.empty() ? target_.c_str() : temp_.c_str();
  }

  // Flushes and closes the stream (standard output is only flushed) and
  // renames the temporary file over the target, with the old target's mode
  // (and owner and group where the caller may set them). False with errno
  // on any failure; the target is then untouched.
  bool commit();

  // What failed, for a message "PROGRAM: <failure()> 'PATH': reason":
  // "cannot write", or "cannot create a temporary file beside" when an
  // existing file cannot be replaced because its folder takes no new file.
  const char* failure() const { return failure_; }

 private:
  int make_temp();
  void forget_temp();
  void carry_attributes(int fd) const;

  std::string target_;  // the file written or replaced
  std::string temp_;    // the temporary file; empty when written directly
  int slot_ = -1;       // its place among the files a signal removes
  FILE* stream_ = nullptr;
  bool replacing_ = false;  // the target exists; old_ holds its attributes
  struct stat old_ {};
  const char* failure_ = "cannot write";
};

}  // namespace etudes::maze

#endif
