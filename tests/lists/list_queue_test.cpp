// The stack, the priority queue and the whole-list services of list_queue.
#include "list_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "alloc_fail.h"
#include "capture_stdout.h"

namespace {

// Payloads are C texts; callbacks record what they were handed.
std::vector<std::string> printed, destroyed;
std::vector<std::pair<std::string, std::string>> compared;

void print_text(const void* value) {
  printed.emplace_back(static_cast<const char*>(value));
  fputs(static_cast<const char*>(value), stdout);
}
void record_destroy(void* value) { destroyed.emplace_back(static_cast<const char*>(value)); }
int bytewise(const void* a, const void* b) {
  compared.emplace_back(static_cast<const char*>(a), static_cast<const char*>(b));
  return std::string(static_cast<const char*>(a)).compare(static_cast<const char*>(b));
}
int first_byte(const void* a, const void* b) {
  return *static_cast<const unsigned char*>(a) - *static_cast<const unsigned char*>(b);
}
int always_negative(const void*, const void*) { return -1; }
int always_zero(const void*, const void*) { return 0; }
int always_positive(const void*, const void*) { return 7; }

std::string print_list(const ListNode* head) {
  return capture_stdout([&] { lnode_print(head, print_text); });
}

// The payload texts of a list, head first.
std::vector<std::string> contents(const ListNode* head) {
  std::vector<std::string> out;
  for (; head; head = head->next) out.emplace_back(static_cast<const char*>(head->value));
  return out;
}

class ListQueue : public testing::Test {
 protected:
  void SetUp() override {
    printed.clear();
    destroyed.clear();
    compared.clear();
    alloc_fail_off();
    live_at_start = alloc_live_blocks();
  }
  void TearDown() override {
    alloc_fail_off();
    EXPECT_EQ(alloc_live_blocks(), live_at_start) << "nodes leaked";
  }
  long live_at_start = 0;
  char a[2] = "a", b[2] = "b", c[2] = "c", x[2] = "x";
};

TEST_F(ListQueue, NullPayloadAddsNothingAllocatesNothingComparesNothing) {
  ListNode* head = nullptr;
  ASSERT_NE(stack_push(&head, a), nullptr);
  ListNode* const before = head;
  alloc_fail_off();  // resets the allocation counter
  EXPECT_EQ(stack_push(&head, nullptr), nullptr);
  EXPECT_EQ(PQ_enqueue(&head, nullptr, bytewise), nullptr);
  EXPECT_EQ(head, before);
  EXPECT_EQ(head->next, nullptr);
  EXPECT_EQ(alloc_count(), 0);
  EXPECT_TRUE(compared.empty());
  lnode_destroy(head, nullptr);
}

TEST_F(ListQueue, StackPopsInReverseOrderOfPushes) {
  ListNode* head = nullptr;
  for (char* p : {a, b, c}) ASSERT_NE(stack_push(&head, p), nullptr);
  EXPECT_EQ(print_list(head), "c->b->a->NULL\n");
  for (const char* want : {"c", "b", "a"}) {
    ListNode* node = stack_pop(&head);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(static_cast<const char*>(node->value), want);
    EXPECT_EQ(node->next, nullptr);
    lnode_destroy(node, nullptr);
  }
  EXPECT_EQ(head, nullptr);
}

TEST_F(ListQueue, TakingFromAnEmptyListGivesNull) {
  ListNode* head = nullptr;
  EXPECT_EQ(stack_pop(&head), nullptr);
  EXPECT_EQ(PQ_dequeue(&head), nullptr);
  EXPECT_EQ(lnode_remove_last(&head), nullptr);
  EXPECT_EQ(head, nullptr);
}

TEST_F(ListQueue, ATakenNodeIsAOneNodeList) {
  ListNode* stack = nullptr;
  ListNode* queue = nullptr;
  stack_push(&stack, b);
  stack_push(&stack, x);
  char y[] = "y";
  PQ_enqueue(&queue, y, bytewise);
  PQ_enqueue(&queue, x, bytewise);
  for (ListNode* node : {stack_pop(&stack), PQ_dequeue(&queue)}) {
    ASSERT_NE(node, nullptr);
    destroyed.clear();
    EXPECT_EQ(print_list(node), "x->NULL\n") << "x had a neighbour in both lists";
    lnode_destroy(node, record_destroy);
    EXPECT_EQ(destroyed, std::vector<std::string>{"x"});
  }
  EXPECT_EQ(print_list(stack), "b->NULL\n");
  EXPECT_EQ(print_list(queue), "y->NULL\n");
  lnode_destroy(stack, nullptr);
  lnode_destroy(queue, nullptr);
}

struct EnqueueCase {
  const char* name;
  std::vector<std::string> payloads;  // enqueued in this order
  int (*compare)(const void*, const void*);
  std::string printed;  // the queue afterwards
};
void PrintTo(const EnqueueCase& c, std::ostream* os) { *os << c.name; }

class Enqueue : public ListQueue, public testing::WithParamInterface<EnqueueCase> {};

TEST_P(Enqueue, OrdersTheQueueAndDequeuesHeadFirst) {
  const EnqueueCase& t = GetParam();
  std::vector<std::string> texts = t.payloads;  // payloads must outlive the queue
  ListNode* head = nullptr;
  for (std::string& s : texts) ASSERT_NE(PQ_enqueue(&head, s.data(), t.compare), nullptr);
  EXPECT_EQ(print_list(head), t.printed);
  std::string drained;
  while (ListNode* node = PQ_dequeue(&head)) {
    EXPECT_EQ(node->next, nullptr);
    drained += static_cast<const char*>(node->value);
    drained += "->";
    lnode_destroy(node, nullptr);
  }
  EXPECT_EQ(drained + "NULL\n", t.printed);
}

INSTANTIATE_TEST_SUITE_P(
    ListQueue, Enqueue,
    testing::Values(EnqueueCase{"ByteWise", {"b", "a", "c"}, bytewise, "a->b->c->NULL\n"},
                    EnqueueCase{"UpperCaseFirst", {"b", "A", "a"}, bytewise, "A->a->b->NULL\n"},
                    EnqueueCase{"PrefixFirst", {"ab", "abc", "a"}, bytewise, "a->ab->abc->NULL\n"},
                    // p1 and p2 compare equal under first_byte: the newer leaves first.
                    EnqueueCase{"TieNewerFirst", {"p1", "q", "p2"}, first_byte, "p2->p1->q->NULL\n"},
                    EnqueueCase{"NegativeIsFifo", {"1", "2", "3"}, always_negative, "1->2->3->NULL\n"},
                    EnqueueCase{"ZeroIsLifo", {"1", "2", "3"}, always_zero, "3->2->1->NULL\n"},
                    EnqueueCase{"PositiveIsLifo", {"1", "2", "3"}, always_positive, "3->2->1->NULL\n"},
                    EnqueueCase{"Single", {"only"}, bytewise, "only->NULL\n"}),
    [](const testing::TestParamInfo<EnqueueCase>& param_info) { return param_info.param.name; });

TEST_F(ListQueue, ComparatorGetsQueuedPayloadFirstAndStopsAtTheFirstNotLess) {
  char d[] = "d", e[] = "e";
  ListNode* head = nullptr;
  PQ_enqueue(&head, a, bytewise);
  EXPECT_TRUE(compared.empty()) << "an empty queue compares nothing";
  PQ_enqueue(&head, c, bytewise);
  PQ_enqueue(&head, e, bytewise);
  compared.clear();
  PQ_enqueue(&head, d, bytewise);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(compared, (Pairs{{"a", "d"}, {"c", "d"}, {"e", "d"}}));
  compared.clear();
  PQ_enqueue(&head, x, bytewise);  // passes all four, to the tail
  EXPECT_EQ(compared.size(), 4u);
  EXPECT_EQ(contents(head), (std::vector<std::string>{"a", "c", "d", "e", "x"}));
  lnode_destroy(head, nullptr);
}

TEST_F(ListQueue, QueueMatchesAStableSortModel) {
  // Independent model: sorted by text, and among equal texts the one
  // enqueued last first.
  std::mt19937 random(12345);
  std::vector<std::string> texts(300);
  for (std::string& s : texts) s = std::string(1 + random() % 2, static_cast<char>('a' + random() % 4));
  ListNode* head = nullptr;
  for (std::string& s : texts) PQ_enqueue(&head, s.data(), bytewise);
  std::vector<std::size_t> order(texts.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
    return texts[i] != texts[j] ? texts[i] < texts[j] : i > j;
  });
  const ListNode* node = head;
  for (std::size_t i : order) {
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->value, texts[i].data());
    node = node->next;
  }
  EXPECT_EQ(node, nullptr);
  lnode_destroy(head, nullptr);
}

TEST_F(ListQueue, PrintWritesArrowsAfterEachPayloadThenNull) {
  EXPECT_EQ(print_list(nullptr), "NULL\n");
  EXPECT_TRUE(printed.empty());
  ListNode* head = nullptr;
  char empty[] = "";
  for (char* p : {c, empty, a}) stack_push(&head, p);
  EXPECT_EQ(print_list(head), "a->->c->NULL\n");
  EXPECT_EQ(printed, (std::vector<std::string>{"a", "", "c"}));
  lnode_destroy(head, nullptr);
}

TEST_F(ListQueue, DestroyCallsBackInListOrderAndReleasesEveryNode) {
  lnode_destroy(nullptr, record_destroy);
  EXPECT_TRUE(destroyed.empty());
  ListNode* head = nullptr;
  for (char* p : {c, b, a}) stack_push(&head, p);
  EXPECT_EQ(alloc_live_blocks(), live_at_start + 3);
  lnode_destroy(head, record_destroy);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(alloc_live_blocks(), live_at_start);
}

// Payloads of the test's own heap blocks: destroying without a callback
// releases the three nodes and leaves the three payloads, still readable,
// for the test to free.
TEST_F(ListQueue, DestroyWithoutACallbackLeavesThePayloadsAlone) {
  lnode_destroy(nullptr, nullptr);
  ListNode* head = nullptr;
  std::vector<char*> payloads;
  for (const char* text : {"a", "b", "c"}) {
    payloads.push_back(static_cast<char*>(std::malloc(2)));
    std::strcpy(payloads.back(), text);
    ASSERT_NE(stack_push(&head, payloads.back()), nullptr);
  }
  EXPECT_EQ(alloc_live_blocks(), live_at_start + 6);
  lnode_destroy(head, nullptr);
  EXPECT_EQ(alloc_live_blocks(), live_at_start + 3);
  EXPECT_EQ(std::string(payloads[0]) + payloads[1] + payloads[2], "abc");
  for (char* p : payloads) std::free(p);
}

TEST_F(ListQueue, RemoveLastUnlinksAndReturnsTheTail) {
  struct Case {
    std::vector<char*> pushed;
    const char* removed;  // null: nothing to remove
    std::string left;
  };
  for (const Case& t : {Case{{}, nullptr, "NULL\n"}, Case{{a}, "a", "NULL\n"}, Case{{c, b}, "c", "b->NULL\n"},
                        Case{{c, b, a}, "c", "a->b->NULL\n"}}) {
    ListNode* head = nullptr;
    for (char* p : t.pushed) stack_push(&head, p);
    ListNode* last = lnode_remove_last(&head);
    if (!t.removed) {
      EXPECT_EQ(last, nullptr);
    } else {
      ASSERT_NE(last, nullptr);
      EXPECT_STREQ(static_cast<const char*>(last->value), t.removed);
      EXPECT_EQ(last->next, nullptr);
    }
    EXPECT_EQ(print_list(head), t.left);
    lnode_destroy(last, nullptr);
    lnode_destroy(head, nullptr);
  }
}

TEST_F(ListQueue, FailedAllocationLeavesTheListUnchanged) {
  ListNode* stack = nullptr;
  ListNode* queue = nullptr;
  stack_push(&stack, a);
  stack_push(&stack, b);
  PQ_enqueue(&queue, a, bytewise);
  PQ_enqueue(&queue, c, bytewise);
  const long live = alloc_live_blocks();

  alloc_fail_nth(1);
  EXPECT_EQ(stack_push(&stack, x), nullptr);
  alloc_fail_nth(1);
  EXPECT_EQ(PQ_enqueue(&queue, b, bytewise), nullptr);
  alloc_fail_off();
  EXPECT_EQ(alloc_live_blocks(), live);
  EXPECT_EQ(contents(stack), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(contents(queue), (std::vector<std::string>{"a", "c"}));
  lnode_destroy(stack, nullptr);
  lnode_destroy(queue, nullptr);
}

TEST_F(ListQueue, EachNodeAllocationFailingInTurnLosesOnlyThatNode) {
  char* words[] = {c, a, b};
  for (long n = 1; n <= 3; ++n) {
    ListNode* stack = nullptr;
    ListNode* queue = nullptr;
    for (ListNode** list : {&stack, &queue}) {
      alloc_fail_nth(n);
      for (char* w : words) {
        ListNode* node = list == &stack ? stack_push(list, w) : PQ_enqueue(list, w, bytewise);
        EXPECT_EQ(node == nullptr, w == words[n - 1]);
      }
      EXPECT_FALSE(alloc_fail_pending());
    }
    std::vector<std::string> pushed, sorted;
    for (char* w : words)
      if (w != words[n - 1]) pushed.insert(pushed.begin(), w), sorted.push_back(w);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(contents(stack), pushed);
    EXPECT_EQ(contents(queue), sorted);
    lnode_destroy(stack, nullptr);
    lnode_destroy(queue, nullptr);
  }
}

}  // namespace
