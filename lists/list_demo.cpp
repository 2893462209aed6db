// list_demo WORD...: puts every word on a stack and into a priority queue
// ordered by strcmp, prints both, then drains both one node per step,
// printing what is left after each step.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "list_queue.h"
#include "program.h"

namespace {

namespace toolkit = etudes::toolkit;

// No options: every word is a word to put on the lists.
const toolkit::Program program{"list_demo", "", ""};

// Called only from lnode_print, which holds the stdout lock. Words are
// short: copying them byte by byte into the buffer beats fputs's length
// scan and block copy. `stdout` is read once per word: a byte stored
// through a char pointer could alias it, so it would otherwise be loaded
// again for every byte, and with that load the loop ran at half speed in
// some builds, depending only on where the code was placed.
void print(const void* value) {
  FILE* const out = stdout;
  for (const char* c = static_cast<const char*>(value); *c; ++c) putc_unlocked(*c, out);
}

int compare(const void* queued, const void* incoming) {
  return std::strcmp(static_cast<const char*>(queued), static_cast<const char*>(incoming));
}

// The errno of a failed write to standard output, or 0 while none failed.
int output_error() {
  if (!std::ferror(stdout)) return 0;
  return errno != 0 ? errno : EIO;
}

int run(int argc, char** argv) {
  if (argc < 2) return 1;
  // The output is a few lines of up to every word; a larger buffer halves
  // the number of writes on big inputs.
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

  // The words belong to the command line, not to the lists: every list is
  // destroyed without a callback, which releases only its nodes.
  ListNode* stack = nullptr;
  ListNode* queue = nullptr;
  for (int i = 1; i < argc; ++i) {
    stack_push(&stack, argv[i]);
    PQ_enqueue(&queue, argv[i], compare);
  }
  if (!stack || !queue) {
    std::puts(stack ? "fool" : "stupid");
    // Release whichever list did fill, so that nothing is lost.
    lnode_destroy(stack, nullptr);
    lnode_destroy(queue, nullptr);
    return 1;
  }

  lnode_print(stack, print);
  lnode_print(queue, print);
  // The first failed write ends the draining (its errno is kept for the
  // message); what is left of the lists is released all the same.
  int error = output_error();
  for (int i = 1; i < argc && error == 0; ++i) {
    ListNode* popped = stack_pop(&stack);
    lnode_print(stack, print);
    lnode_destroy(popped, nullptr);
    ListNode* dequeued = PQ_dequeue(&queue);
    lnode_destroy(dequeued, nullptr);
    lnode_print(queue, print);
    error = output_error();
  }
  if (error != 0) {
    lnode_destroy(stack, nullptr);
    lnode_destroy(queue, nullptr);
    return toolkit::stdout_failed(program, error);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return toolkit::run_program(program, argc, argv, run); }
