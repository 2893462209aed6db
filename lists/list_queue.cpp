// Stack, priority queue and whole-list services over ListNode.
#include "list_queue.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// One heap node holding `value`, linked to `next`; null when out of memory.
ListNode* make_node(void* value, ListNode* next) {
  auto* node = static_cast<ListNode*>(std::malloc(sizeof(ListNode)));
  if (node) {
    node->value = value;
    node->next = next;
  }
  return node;
}

// Unlinks the head node and hands it over as a one-node list.
ListNode* take_head(ListNode** head) {
  ListNode* node = *head;
  if (!node) return nullptr;
  *head = node->next;
  node->next = nullptr;
  return node;
}

}  // namespace

extern "C" {

ListNode* stack_push(ListNode** head, void* value) {
  if (!value) return nullptr;
  ListNode* node = make_node(value, *head);
  if (node) *head = node;
  return node;
}

ListNode* stack_pop(ListNode** head) { return take_head(head); }

ListNode* PQ_enqueue(ListNode** head, void* value, lnode_compare_fn compare) {
  if (!value) return nullptr;
  ListNode* node = make_node(value, nullptr);
  if (!node) return nullptr;
  // `link` is the pointer that leads to `current`: the head pointer itself
  // until the walk passes the first node, so the head needs no case of its own.
  ListNode** link = head;
  ListNode* current = *head;
  while (current && compare(current->value, value) < 0) {
    link = &current->next;
    current = current->next;
  }
  node->next = current;
  *link = node;
  return node;
}

ListNode* PQ_dequeue(ListNode** head) { return take_head(head); }

ListNode* lnode_remove_last(ListNode** head) {
  ListNode** link = head;
  if (!*link) return nullptr;
  while ((*link)->next) link = &(*link)->next;
  ListNode* last = *link;
  *link = nullptr;
  return last;
}

void lnode_destroy(ListNode* head, lnode_destroy_fn destroy) {
  while (head) {
    ListNode* next = head->next;
    if (destroy) destroy(head->value);
    std::free(head);
    head = next;
  }
}

void lnode_print(const ListNode* head, lnode_print_fn print) {
  // One lock for the whole line; the callback's own writes to stdout take
  // the same (recursive) lock, so arrows and payloads stay in call order.
  flockfile(stdout);
  for (; head; head = head->next) {
    print(head->value);
    putc_unlocked('-', stdout);
    putc_unlocked('>', stdout);
  }
  for (char c : std::string_view("NULL\n")) putc_unlocked(c, stdout);
  funlockfile(stdout);
}

}  // extern "C"
