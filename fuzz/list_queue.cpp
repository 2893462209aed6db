// Fuzz target for list_queue: the input is a sequence of operations on one
// list, each checked against a model kept beside it (a vector of payload
// numbers, head first).
//   byte % 8: 0 push, 1 pop, 2 enqueue, 3 dequeue, 4 remove-last, 5 print,
//             6 destroy the whole list, 7 push and enqueue a null payload
//   push and enqueue take the next byte as the payload number.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "list_queue.h"

namespace {

// Payload n carries n / 4, so that payloads compare equal in groups.
int payloads[256];
std::vector<int> calls;  // payload numbers handed to a print or destroy callback
std::size_t compares = 0;

int number_of(const void* value) { return static_cast<int>(static_cast<const int*>(value) - payloads); }

int compare(const void* queued, const void* incoming) {
  ++compares;
  return *static_cast<const int*>(queued) - *static_cast<const int*>(incoming);
}
void record(const void* value) { calls.push_back(number_of(value)); }
void record_destroy(void* value) { calls.push_back(number_of(value)); }

void check_list(const ListNode* head, const std::vector<int>& model) {
  for (int n : model) {
    if (!head || number_of(head->value) != n) std::abort();
    head = head->next;
  }
  if (head) std::abort();
}

// A node taken off the list: alone, carrying the model's payload.
void check_taken(ListNode* node, std::vector<int>& model, bool from_tail) {
  if (model.empty()) {
    if (node) std::abort();
    return;
  }
  const int want = from_tail ? model.back() : model.front();
  if (!node || node->next || number_of(node->value) != want) std::abort();
  if (from_tail) {
    model.pop_back();
  } else {
    model.erase(model.begin());
  }
  lnode_destroy(node, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (int i = 0; i < 256; ++i) payloads[i] = i / 4;
  // lnode_print writes to standard output; the callbacks are what we check.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ListNode* head = nullptr;
  std::vector<int> model;
  for (std::size_t i = 0; i < size; ++i) {
    switch (data[i] % 8) {
      case 0:
      case 2: {
        if (++i >= size) break;
        const int n = data[i];
        if (data[i - 1] % 8 == 0) {
          if (!stack_push(&head, &payloads[n])) std::abort();
          model.insert(model.begin(), n);
        } else {
          compares = 0;
          if (!PQ_enqueue(&head, &payloads[n], compare)) std::abort();
          std::size_t at = 0;
          while (at < model.size() && payloads[model[at]] < payloads[n]) ++at;
          if (compares != at + (at < model.size() ? 1 : 0)) std::abort();
          model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), n);
        }
        break;
      }
      case 1:
        check_taken(stack_pop(&head), model, false);
        break;
      case 3:
        check_taken(PQ_dequeue(&head), model, false);
        break;
      case 4:
        check_taken(lnode_remove_last(&head), model, true);
        break;
      case 5:
        calls.clear();
        lnode_print(head, record);
        if (calls != model) std::abort();
        break;
      case 6:
        calls.clear();
        lnode_destroy(head, record_destroy);
        if (calls != model) std::abort();
        head = nullptr;
        model.clear();
        break;
      case 7: {
        ListNode* before = head;
        compares = 0;
        if (stack_push(&head, nullptr) || PQ_enqueue(&head, nullptr, compare)) std::abort();
        if (head != before || compares != 0) std::abort();
        break;
      }
    }
    check_list(head, model);
  }
  lnode_destroy(head, nullptr);
  return 0;
}
