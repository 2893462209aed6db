// Helpers shared by the fuzz targets.
#ifndef ETUDES_FUZZ_SUPPORT_H
#define ETUDES_FUZZ_SUPPORT_H

#include <stdio.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace fuzz {

// Ends the run as a crash, so libFuzzer keeps the input that broke a check.
inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

// An input file and an output file in memory-backed /dev/shm, named after
// the target and the process (parallel jobs do not collide), and removed
// when the process exits.
class ScratchFiles {
 public:
  explicit ScratchFiles(const std::string& target) : in(base(target) + ".in"), out(base(target) + ".out") {}
  ~ScratchFiles() {
    unlink(in.c_str());
    unlink(out.c_str());
  }
  ScratchFiles(const ScratchFiles&) = delete;
  ScratchFiles& operator=(const ScratchFiles&) = delete;

  // Replaces the input file's contents with `size` bytes from `data`.
  void write_input(const void* data, std::size_t size) const {
    FILE* w = fopen(in.c_str(), "w");
    check(w != nullptr);
    check(fwrite(data, 1, size, w) == size);
    check(fclose(w) == 0);
  }

  const std::string in;
  const std::string out;

 private:
  static std::string base(const std::string& target) {
    return "/dev/shm/fuzz_" + target + "." + std::to_string(getpid());
  }
};

}  // namespace fuzz

#endif
