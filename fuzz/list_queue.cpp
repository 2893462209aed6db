// Fuzz target for list_queue: the input is a sequence of operations on one
// list, each checked against a model kept beside it (a vector of payload
// numbers, head first).
//   byte % 8: 0 push, 1 pop, 2 enqueue, 3 dequeue, 4 remove-last, 5 print,
//             6 destroy the whole list, 7 push and enqueue a null payload
//   push and enqueue take the next byte as the payload number.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz_support.h"
#include "list_queue.h"

namespace {

using fuzz::check;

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
    check(head && number_of(head->value) == n);
    head = head->next;
  }
  check(!head);
}

// A node taken off the list: alone, carrying the model's payload.
void check_taken(ListNode* node, std::vector<int>& model, bool from_tail) {
  if (model.empty()) {
    check(!node);
    return;
  }
  const int want = from_tail ? model.back() : model.front();
  check(node && !node->next && number_of(node->value) == want);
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
  check(std::freopen("/dev/null", "w", stdout) != nullptr);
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
          check(stack_push(&head, &payloads[n]) != nullptr);
          model.insert(model.begin(), n);
        } else {
          compares = 0;
          check(PQ_enqueue(&head, &payloads[n], compare) != nullptr);
          std::size_t at = 0;
          while (at < model.size() && payloads[model[at]] < payloads[n]) ++at;
          check(compares == at + (at < model.size() ? 1 : 0));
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
        check(calls == model);
        break;
      case 6:
        calls.clear();
        lnode_destroy(head, record_destroy);
        check(calls == model);
        head = nullptr;
        model.clear();
        break;
      case 7: {
        ListNode* before = head;
        compares = 0;
        check(!stack_push(&head, nullptr) && !PQ_enqueue(&head, nullptr, compare));
        check(head == before && compares == 0);
        break;
      }
    }
    check_list(head, model);
  }
  lnode_destroy(head, nullptr);
  return 0;
}
