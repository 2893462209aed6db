/* Consumer check for list_queue from C: a queue and a stack of three words. */
#include <stdio.h>
#include <string.h>

#include "list_queue.h"

static int compare(const void* queued, const void* incoming) { return strcmp(queued, incoming); }
static void print(const void* value) { fputs(value, stdout); }

int main(void) {
  char b[] = "b", a[] = "a", c[] = "c";
  char* words[] = {b, a, c};
  ListNode *queue = NULL, *stack = NULL;
  for (int i = 0; i < 3; ++i) {
    if (!PQ_enqueue(&queue, words[i], compare) || !stack_push(&stack, words[i])) return 1;
  }
  ListNode* first = PQ_dequeue(&queue);
  ListNode* top = stack_pop(&stack);
  int ok = first && strcmp(first->value, "a") == 0 && top && strcmp(top->value, "c") == 0;
  fputs("list_queue from C: ", stdout);
  lnode_print(queue, print);
  lnode_destroy(first, NULL); /* the words are not the lists' to release */
  lnode_destroy(top, NULL);
  lnode_destroy(queue, NULL);
  lnode_destroy(stack, NULL);
  return ok ? 0 : 1;
}
