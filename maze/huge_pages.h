// Big blocks that are walked at random (a maze held whole, the generator's
// rooms) are read and written with far fewer TLB misses and page faults in
// 2 MiB pages. Where transparent huge pages are on request only (the
// "madvise" setting), a block has to ask for them. Internal to the maze
// programs.
#ifndef ETUDES_MAZE_HUGE_PAGES_H
#define ETUDES_MAZE_HUGE_PAGES_H

#include <stddef.h>
#include <stdint.h>
#ifndef __EMSCRIPTEN__
#include <sys/mman.h>
#endif

namespace etudes::maze {

// Asks for huge pages over the whole 2 MiB pages inside [block, block + n).
// Only advice: without it, or where the kernel declines, nothing changes.
// WebAssembly's memory has no pages to advise.
inline void advise_huge_pages([[maybe_unused]] void* block, [[maybe_unused]] size_t n) {
#ifndef __EMSCRIPTEN__
  constexpr uintptr_t huge = uintptr_t{1} << 21;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + huge - 1) & ~(huge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + n) & ~(huge - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}

}  // namespace etudes::maze

#endif
