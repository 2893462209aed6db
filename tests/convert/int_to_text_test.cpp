// long_int_to_string and its digit recursion, checked against the documented
// table, against std::to_chars, and through the hook it calls.
#include "int_to_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "alloc_fail.h"

namespace {

// What the hook saw; `change` (when set) may rewrite the value in place.
std::vector<long> seen;
void (*change)(long* number, std::size_t call) = nullptr;

// Calls long_int_to_string, takes over its text and frees the block.
struct Converted {
  bool ok = false;
  std::string text;
};
Converted convert(long number, int base) {
  seen.clear();
  char* s = long_int_to_string(number, base);
  if (!s) return {};
  Converted c{true, s};
  std::free(s);
  return c;
}

// The independent conversion: std::to_chars, upper-cased.
std::string reference(long number, int base) {
  char buffer[80];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number, base);
  EXPECT_EQ(ec, std::errc{});
  std::string s(buffer, end);
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

class IntToText : public testing::Test {
 protected:
  void SetUp() override {
    change = nullptr;
    alloc_fail_off();
    live_at_start = alloc_live_blocks();
  }
  void TearDown() override {
    change = nullptr;
    alloc_fail_off();
    EXPECT_EQ(alloc_live_blocks(), live_at_start) << "a block leaked";
  }
  long live_at_start = 0;
};

TEST_F(IntToText, DocumentedTable) {
  struct Case {
    long number;
    int base;
    std::string text;
    std::size_t calls;
    std::vector<long> values;  // the values the hook saw, when listed
  };
  const Case cases[] = {
      {0, 10, "0", 1, {0}},
      {255, 16, "FF", 2, {255, 15}},
      {-255, 16, "-FF", 2, {255, 15}},
      {-10, 2, "-1010", 4, {10, 5, 2, 1}},
      {35, 36, "Z", 1, {35}},
      {36, 36, "10", 2, {36, 1}},
      {1000, 10, "1000", 4, {1000, 100, 10, 1}},
      {LONG_MAX, 16, "7FFFFFFFFFFFFFFF", 16, {}},
      {LONG_MAX, 36, "1Y2P0IJ32E8E7", 13, {}},
      {LONG_MIN, 10, "-9223372036854775808", 19, {}},
      {LONG_MIN, 16, "-8000000000000000", 16, {}},
      {LONG_MIN, 2, "-1" + std::string(63, '0'), 64, {}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::to_string(t.number) + " in base " + std::to_string(t.base));
    Converted c = convert(t.number, t.base);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.text, t.text);
    EXPECT_EQ(seen.size(), t.calls);
    if (!t.values.empty()) {
      EXPECT_EQ(seen, t.values);
    }
  }
}

TEST_F(IntToText, MostNegativeValueStepsThroughItsOwnQuotients) {
  // It is its own two's-complement negation, so the hook sees it unchanged
  // and then each truncated quotient.
  convert(LONG_MIN, 10);
  ASSERT_EQ(seen.size(), 19u);
  EXPECT_EQ(seen[0], LONG_MIN);
  EXPECT_EQ(seen[1], LONG_MIN / 10);
  EXPECT_EQ(seen[18], -9);
}

TEST_F(IntToText, AgreesWithToCharsInEveryBase) {
  std::vector<long> values = {0, 1, -1, LONG_MAX, LONG_MIN, LONG_MAX - 1, LONG_MIN + 1};
  std::mt19937_64 random(20261216);
  for (int i = 0; i < 200; ++i) values.push_back(static_cast<long>(random()));
  for (int i = 0; i < 50; ++i) values.push_back(static_cast<long>(random() >> (random() % 64)));
  for (int base = 2; base <= 36; ++base) {
    // Around the powers of the base, where a digit is added.
    for (long p = base;; p *= base) {
      for (long v : {p - 1, p, p + 1}) values.push_back(v), values.push_back(-v);
      if (p > LONG_MAX / base) break;
    }
    for (long v : values) {
      Converted c = convert(v, base);
      ASSERT_TRUE(c.ok);
      const std::string want = reference(v, base);
      ASSERT_EQ(c.text, want) << v << " in base " << base;
      EXPECT_EQ(seen.size(), want.size() - (v < 0)) << "one hook call per digit";
    }
  }
}

TEST_F(IntToText, BadBaseSetsEinvalAndDoesNothing) {
  for (int base : {1, 0, -5, 37, INT_MIN, INT_MAX}) {
    errno = 0;
    alloc_fail_off();
    Converted c = convert(12345, base);
    EXPECT_FALSE(c.ok) << base;
    EXPECT_EQ(errno, EINVAL) << base;
    EXPECT_TRUE(seen.empty()) << base;
    EXPECT_EQ(alloc_count(), 0) << base;
  }
}

TEST_F(IntToText, DigitRecursionRefusesABadBaseAndWritesNothing) {
  for (int base : {1, 0, -5, 37, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(base);
    char buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    int stringlen = 2;
    seen.clear();
    errno = 0;
    rec_magnitude_long_int_to_string(12345, base, buffer, &stringlen);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(stringlen, 2);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'));
    EXPECT_TRUE(seen.empty());
  }
}

TEST_F(IntToText, SuccessLeavesErrnoAlone) {
  for (int base : {2, 10, 36}) {
    errno = 12345;
    EXPECT_TRUE(convert(-77, base).ok);
    EXPECT_EQ(errno, 12345);
  }
}

TEST_F(IntToText, TheHookCanChangeTheDigitsThatFollow) {
  struct Case {
    long number;
    int base;
    void (*change)(long*, std::size_t);
    std::string text;
  };
  const Case cases[] = {
      // 255 becomes 4095 before its first step: three digits instead of two.
      {255, 16,
       [](long* n, std::size_t call) {
         if (call == 0) *n = 4095;
       },
       "FFF"},
      // The second step (the quotient 100) is turned into 0: the recursion
      // stops there, writing 0, and the first step adds its own 0.
      {1000, 10,
       [](long* n, std::size_t call) {
         if (call == 1) *n = 0;
       },
       "00"},
      // A step handed a negative value writes the remainder's magnitude.
      {25, 10,
       [](long* n, std::size_t call) {
         if (call == 1) *n = -7;
       },
       "75"},
      // The sign is written before the hook is called.
      {-9, 10, [](long* n, std::size_t) { *n = 3; }, "-3"},
  };
  for (const Case& t : cases) {
    change = t.change;
    Converted c = convert(t.number, t.base);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.text, t.text) << t.number;
  }
}

// The digit recursion as documented, written plainly: hook first, then the
// quotient's digits, then this step's digit.
void model_step(long number, int base, std::string& out, std::size_t& calls,
                void (*hook_change)(long*, std::size_t)) {
  if (hook_change) hook_change(&number, calls);
  ++calls;
  const long quotient = number / base;
  const long remainder = number % base;
  if (quotient != 0) model_step(quotient, base, out, calls, hook_change);
  out += "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[remainder < 0 ? -remainder : remainder];
}

std::size_t changed_at = 0;

// The hook changes the value at one chosen step: it shrinks it (possibly
// flipping its sign) or sets it to the most negative value, which has 64
// digits in base 2 and may make the whole text longer than the 64 digits
// that fit. Where the plain recursion makes more than 64 digits, the
// conversion stops at the 64th step and gives null with ERANGE.
TEST_F(IntToText, AChangeAtAnyStepMatchesThePlainRecursion) {
  void (*const changes[])(long*, std::size_t) = {
      [](long* n, std::size_t call) {
        if (call == changed_at) *n = *n / 3 - 1;
      },
      [](long* n, std::size_t call) {
        if (call == changed_at) *n = LONG_MIN;
      },
  };
  for (auto* const hook_change : changes) {
    for (int base : {2, 3, 10, 16, 36}) {
      for (long number : {LONG_MAX, LONG_MIN, 1234567890123L, -987654321L, 2L}) {
        for (changed_at = 0; changed_at < 64; ++changed_at) {
          SCOPED_TRACE(std::to_string(number) + " in base " + std::to_string(base) + ", changed at step " +
                       std::to_string(changed_at));
          std::string want = number < 0 ? "-" : "";
          std::size_t calls = 0;
          long start = number < 0 ? static_cast<long>(0UL - static_cast<unsigned long>(number)) : number;
          model_step(start, base, want, calls, hook_change);
          change = hook_change;
          errno = 0;
          Converted c = convert(number, base);
          if (calls > 64) {
            ASSERT_FALSE(c.ok);
            ASSERT_EQ(errno, ERANGE);
            ASSERT_EQ(seen.size(), 64u) << "the conversion stops at the 64th step";
          } else {
            ASSERT_TRUE(c.ok);
            ASSERT_EQ(c.text, want);
            ASSERT_EQ(seen.size(), calls);
          }
        }
      }
    }
  }
}

TEST_F(IntToText, AHookThatKeepsEnlargingTheNumberStopsAtSixtyFourDigits) {
  struct Case {
    const char* what;
    long number;
    int base;
    void (*change)(long*, std::size_t);
    const char* text;  // null: the conversion fails with ERANGE
  };
  const std::string most_negative_in_base_2 = "1" + std::string(63, '0');
  const Case cases[] = {
      {"-2^62, then the most negative value", -(1L << 62), 2,
       [](long* n, std::size_t call) {
         if (call == 1) *n = LONG_MIN;
       },
       nullptr},
      {"a second digit, then 64 more", 2, 2,
       [](long* n, std::size_t call) {
         if (call == 1) *n = LONG_MIN;
       },
       nullptr},
      {"exactly 64 digits", 1, 2,
       [](long* n, std::size_t call) {
         if (call == 0) *n = LONG_MIN;
       },
       most_negative_in_base_2.c_str()},
      {"the largest value at every step", 5, 10, [](long* n, std::size_t) { *n = LONG_MAX; }, nullptr},
      {"the most negative value at every step", -1, 36, [](long* n, std::size_t) { *n = LONG_MIN; }, nullptr},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    change = t.change;
    errno = 0;
    Converted c = convert(t.number, t.base);
    if (t.text) {
      EXPECT_TRUE(c.ok);
      EXPECT_EQ(c.text, t.text);
      EXPECT_EQ(errno, 0);
    } else {
      EXPECT_FALSE(c.ok);
      EXPECT_EQ(errno, ERANGE);
    }
    EXPECT_EQ(seen.size(), 64u);
  }
  // The digit recursion alone writes nothing and leaves the count.
  change = [](long* n, std::size_t) { *n = LONG_MAX; };
  char buffer[80];
  std::fill(std::begin(buffer), std::end(buffer), '#');
  int stringlen = 3;
  seen.clear();
  errno = 0;
  rec_magnitude_long_int_to_string(7, 2, buffer, &stringlen);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(stringlen, 3);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'));
  EXPECT_EQ(seen.size(), 64u);
}

TEST_F(IntToText, RecursionAppendsDigitsAtTheCountWithoutATerminator) {
  char buffer[16];
  std::fill(std::begin(buffer), std::end(buffer), '#');
  int stringlen = 3;
  seen.clear();
  rec_magnitude_long_int_to_string(-1234, 10, buffer, &stringlen);
  EXPECT_EQ(stringlen, 7);
  EXPECT_EQ(std::string(buffer, sizeof buffer), "###1234#########");
  EXPECT_EQ(seen, (std::vector<long>{-1234, -123, -12, -1}));
}

TEST_F(IntToText, FailedAllocationGivesNullAndEnomemAndLeaksNothing) {
  errno = 0;
  alloc_fail_nth(1);
  EXPECT_EQ(long_int_to_string(LONG_MIN, 2), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_FALSE(alloc_fail_pending());
  EXPECT_EQ(alloc_count(), 1) << "one allocation per conversion";
}

}  // namespace

extern "C" void Increment_counter(long* number) {
  if (change) change(number, seen.size());
  seen.push_back(*number);
}
