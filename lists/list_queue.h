/* Singly linked lists of caller-owned payloads, with a stack and a priority
 * queue on top. A list is named by its head pointer (null: empty). Nodes
 * are made and released here; payloads are never looked into, only handed
 * to the caller's callbacks. */
#ifndef ETUDES_LIST_QUEUE_H
#define ETUDES_LIST_QUEUE_H

#ifdef __cplusplus
extern "C" {
#endif
/* Default visibility whatever the compiler flags: the shared library exports
 * these names, and a program built with -fvisibility=hidden still reaches
 * them (and exports the hooks it defines to the library). */
#pragma GCC visibility push(default)

typedef struct ListNode {
  void* value;           /* the caller's payload; never null in a node made here */
  struct ListNode* next; /* the next node, or null at the tail */
} ListNode;

/* Orders two payloads: `queued` is already in the queue, `incoming` is being
 * enqueued. Only the sign counts: negative means `queued` sorts first. */
typedef int (*lnode_compare_fn)(const void* queued, const void* incoming);

/* Writes one payload to standard output, in a form of its own choosing. */
typedef void (*lnode_print_fn)(const void* value);

/* Releases what a payload owns, or does nothing. */
typedef void (*lnode_destroy_fn)(void* value);

/* Puts `value` on top of the stack at *head. Returns the new node, which the
 * list owns, or null (list unchanged) when `value` is null or no memory. */
ListNode* stack_push(ListNode** head, void* value);

/* Unlinks the top node of the stack at *head and returns it with `next`
 * null; the caller owns it and releases it with lnode_destroy. Null when
 * the stack is empty. */
ListNode* stack_pop(ListNode** head);

/* Inserts `value` before the first node whose payload `compare` does not
 * order before it, so the least payload leaves first and, among equals, the
 * newest. Returns the new node, which the queue owns, or null (queue
 * unchanged, `compare` not called when `value` is null) on a null `value`
 * or no memory. */
ListNode* PQ_enqueue(ListNode** head, void* value, lnode_compare_fn compare);

/* Unlinks the head node of the queue at *head and returns it with `next`
 * null; the caller owns it. Null when the queue is empty. */
ListNode* PQ_dequeue(ListNode** head);

/* Unlinks the last node of the list at *head and returns it with `next`
 * null; the caller owns it. A one-node list becomes empty. Null when the
 * list is empty. */
ListNode* lnode_remove_last(ListNode** head);

/* Releases every node of the list `head` (null allowed), head first,
 * calling `destroy` on each node's payload before releasing the node. A
 * null `destroy` leaves the payloads alone. */
void lnode_destroy(ListNode* head, lnode_destroy_fn destroy);

/* Writes the list `head` (null allowed) to standard output: each payload
 * through `print` followed by "->", then "NULL" and a newline. */
void lnode_print(const ListNode* head, lnode_print_fn print);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
