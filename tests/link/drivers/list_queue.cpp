// Consumer check for list_queue from C++: a queue and a stack of three words.
#include <cstdio>
#include <cstring>

#include "list_queue.h"

int main() {
  char b[] = "b", a[] = "a", c[] = "c";
  ListNode* queue = nullptr;
  ListNode* stack = nullptr;
  auto compare = [](const void* queued, const void* incoming) {
    return std::strcmp(static_cast<const char*>(queued), static_cast<const char*>(incoming));
  };
  char* words[] = {b, a, c};
  for (char* word : words) {
    if (!PQ_enqueue(&queue, word, compare) || !stack_push(&stack, word)) return 1;
  }
  ListNode* last = lnode_remove_last(&stack);
  const bool ok = last && std::strcmp(static_cast<const char*>(last->value), "b") == 0 && !last->next;
  std::fputs("list_queue from C++: ", stdout);
  lnode_print(queue, [](const void* value) { std::fputs(static_cast<const char*>(value), stdout); });
  lnode_destroy(last, nullptr);  // the words are not the lists' to release
  lnode_destroy(queue, nullptr);
  lnode_destroy(stack, nullptr);
  return ok ? 0 : 1;
}
