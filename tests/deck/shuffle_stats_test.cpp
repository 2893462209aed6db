// shuffle_stats: its exact arithmetic against references written
// differently (the shuffle model played out order by order, GMP rationals
// the plain way, printf on values a double holds exactly), and the program
// as a process: the tables, the enumeration check, bad input and failures.
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "failing_output.h"
#include "process.h"
#include "shuffle_stats_model.h"

namespace {

using etudes::test::failing_sinks;
using etudes::test::FailingSink;
using etudes::test::matches_golden;
using etudes::test::run;
using etudes::test::run_into;
using etudes::test::RunOptions;
using etudes::test::RunResult;
using namespace etudes::deck::stats;

const std::string golden = TEST_SOURCE_DIR "/golden";

std::string decimal(mpz_srcptr x) {
  std::string text(mpz_sizeinbase(x, 10) + 2, '\0');
  mpz_get_str(text.data(), 10, x);
  text.resize(text.find('\0'));
  return text;
}

// A copy of a GMP integer (this test's own arithmetic is GMP's).
Integer integer(mpz_srcptr x) {
  Integer copy;
  mpz_set(copy.get(), x);
  return copy;
}

Integer power(unsigned long base, unsigned long e) {
  Integer x;
  mpz_ui_pow_ui(x.get(), base, e);
  return x;
}

// ---- Decimal texts of exact rationals ----

// glibc's printf converts a double exactly and rounds half to even, so on
// num / 2^e with num < 2^53 it is an exact reference. Small denominators
// make many ties (k / 128 ends in 5 at the seventh decimal).
TEST(ShuffleStatsText, MatchesPrintfOnValuesADoubleHolds) {
  std::mt19937_64 random(15);
  for (int i = 0; i < 20000; ++i) {
    const unsigned e = static_cast<unsigned>(random() % 64);
    const std::uint64_t num = (random() >> (i % 2 == 0 ? 11 : 50)) + (i % 3 == 0 ? 0 : 1);
    const double value = std::ldexp(static_cast<double>(num), -static_cast<int>(e));
    Integer n(num), d;
    mpz_setbit(d.get(), e);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.6f", value);
    ASSERT_EQ(fixed6(n, d), expected) << num << " / 2^" << e;
    std::snprintf(expected, sizeof expected, "%.6e", value);
    ASSERT_EQ(scientific6(n, d), expected) << num << " / 2^" << e;
  }
}

// Values no double holds: ties in decimal, exponents beyond a double's, and
// a rounding that carries into the exponent.
TEST(ShuffleStatsText, RoundsExactRationalsHalfToEven) {
  struct Case {
    Integer num, den;
    const char* fixed;
    const char* scientific;
  };
  Integer just_above_tie = power(10, 40);
  mpz_mul_ui(just_above_tie.get(), just_above_tie.get(), 12345625);
  mpz_add_ui(just_above_tie.get(), just_above_tie.get(), 1);
  Integer all_nines = power(10, 600);
  mpz_sub_ui(all_nines.get(), all_nines.get(), 1);
  const Case cases[] = {
      {Integer(12345625), power(10, 7), "1.234562", "1.234562e+00"},  // ties: to the even digit
      {Integer(12345635), power(10, 7), "1.234564", "1.234564e+00"},
      {std::move(just_above_tie), power(10, 47), "1.234563", "1.234563e+00"},
      {Integer(1), Integer(2000000), "0.000000", "5.000000e-07"},  // half a unit of the sixth decimal
      {Integer(3), Integer(2000000), "0.000002", "1.500000e-06"},
      {Integer(9999995), power(10, 7), "1.000000", "9.999995e-01"},
      {Integer(9999985), power(10, 7), "0.999998", "9.999985e-01"},
      {std::move(all_nines), power(10, 600), "1.000000", "1.000000e+00"},  // carries into the exponent
      {Integer(1), power(10, 600), "0.000000", "1.000000e-600"},
      {power(10, 903), Integer(3), nullptr, "3.333333e+902"},
      {Integer(0), Integer(7), "0.000000", "0.000000e+00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scientific);
    if (c.fixed) {
      EXPECT_EQ(fixed6(c.num, c.den), c.fixed);
    }
    EXPECT_EQ(scientific6(c.num, c.den), c.scientific);
  }
}

// ---- The closed form against the model itself ----

using Arrangement = std::vector<int>;                  // card at each place, top first
using Weights = std::map<Arrangement, std::uint64_t>;  // over 2^(nk)

// Plays the model out: each shuffle is one of 2^n equally likely bit
// strings, bit i telling whether the card at place i drops from the top
// packet (0) or from the bottom one (1); the zeros make the cut.
Weights model_distribution(int n, int k) {
  Arrangement start(static_cast<std::size_t>(n));
  std::iota(start.begin(), start.end(), 0);
  Weights weights{{start, 1}};
  for (int s = 0; s < k; ++s) {
    Weights next;
    for (const auto& [deck, w] : weights) {
      for (unsigned bits = 0; bits < (1u << n); ++bits) {
        std::size_t top = 0, bottom = static_cast<std::size_t>(n - std::popcount(bits));
        Arrangement out;
        for (int i = 0; i < n; ++i) out.push_back(bits >> i & 1u ? deck[bottom++] : deck[top++]);
        next[out] += w;
      }
    }
    weights = std::move(next);
  }
  return weights;
}

// num / den to six decimals, half to even, in 64-bit integers: up to 6 cards
// and 5 shuffles, num and den stay below 2 * 720 * 2^30, and num * 10^6
// below 2^63.
std::string six_decimals(std::int64_t num, std::int64_t den) {
  std::int64_t q = num * 1000000 / den;
  const std::int64_t rem = num * 1000000 % den;
  if (2 * rem > den || (2 * rem == den && q % 2 == 1)) ++q;
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(q / 1000000),
                static_cast<long long>(q % 1000000));
  return text;
}

Row model_row(int n, int k) {
  const Weights weights = model_distribution(n, k);
  std::int64_t factorial = 1;
  for (int i = 2; i <= n; ++i) factorial *= i;
  const std::int64_t denom = static_cast<std::int64_t>(1) << (n * k);
  std::int64_t distance =
      (factorial - static_cast<std::int64_t>(weights.size())) * denom;  // the orders never reached
  std::uint64_t least = weights.begin()->second;
  for (const auto& [deck, w] : weights) {
    const std::int64_t d = factorial * static_cast<std::int64_t>(w) - denom;
    distance += d < 0 ? -d : d;
    least = std::min(least, w);
  }
  if (static_cast<std::int64_t>(weights.size()) < factorial) least = 0;
  Arrangement identity(static_cast<std::size_t>(n));
  std::iota(identity.begin(), identity.end(), 0);
  char id[32];
  std::snprintf(id, sizeof id, "%.6e", std::ldexp(static_cast<double>(weights.at(identity)), -n * k));
  return Row{k, std::to_string(weights.size()), id, six_decimals(distance, 2 * factorial * denom),
             six_decimals(denom - factorial * static_cast<std::int64_t>(least), denom)};
}

TEST(ShuffleStatsClosedForm, AgreesWithTheModelPlayedOut) {
  for (int n = 1; n <= 6; ++n) {
    const std::vector<Row> rows = closed_form_table(n, 5);
    ASSERT_EQ(rows.size(), 5u);
    for (int k = 1; k <= 5; ++k) {
      SCOPED_TRACE("n=" + std::to_string(n) + " k=" + std::to_string(k));
      EXPECT_EQ(rows[static_cast<std::size_t>(k - 1)], model_row(n, k));
    }
  }
}

// The closed form the plain way: every probability a GMP rational, the
// Eulerian numbers from their explicit sum
//   A(n, m) = sum over j = 0 .. m + 1 of (-1)^j C(n + 1, j) (m + 1 - j)^n,
// and no shortcut: no threshold, no bound by the separation.
std::vector<Row> plain_closed_form(int n, int shuffles) {
  const auto un = static_cast<unsigned long>(n);
  std::vector<Integer> eulerian(un);
  Integer term, binomial;
  for (unsigned long m = 0; m < un; ++m) {
    for (unsigned long j = 0; j <= m + 1; ++j) {
      mpz_bin_uiui(binomial.get(), un + 1, j);
      mpz_ui_pow_ui(term.get(), m + 1 - j, un);
      mpz_mul(term.get(), term.get(), binomial.get());
      if (j % 2 == 0)
        mpz_add(eulerian[m].get(), eulerian[m].get(), term.get());
      else
        mpz_sub(eulerian[m].get(), eulerian[m].get(), term.get());
    }
  }
  mpq_t p, uniform, diff, variation, least, scaled;
  for (mpq_ptr q : {p, uniform, diff, variation, least, scaled}) mpq_init(q);
  Integer factorial;
  mpz_fac_ui(factorial.get(), un);
  mpq_set_z(uniform, factorial.get());
  mpq_inv(uniform, uniform);
  std::vector<Row> rows;
  for (int k = 1; k <= shuffles; ++k) {
    Integer top, orders;
    mpz_setbit(top.get(), static_cast<unsigned long>(k));
    mpq_set_ui(variation, 0, 1);
    std::string identity;
    for (unsigned long r = 1; r <= un; ++r) {
      mpz_add_ui(term.get(), top.get(), un - r);
      mpz_bin_ui(mpq_numref(p), term.get(), un);
      mpz_set_ui(mpq_denref(p), 1);
      mpz_mul_2exp(mpq_denref(p), mpq_denref(p), un * static_cast<unsigned long>(k));
      mpq_canonicalize(p);
      if (r == 1) identity = scientific6(integer(mpq_numref(p)), integer(mpq_denref(p)));
      if (mpq_sgn(p) > 0) mpz_add(orders.get(), orders.get(), eulerian[r - 1].get());
      mpq_sub(diff, p, uniform);
      mpq_abs(diff, diff);
      mpq_set_z(scaled, eulerian[r - 1].get());
      mpq_mul(diff, diff, scaled);
      mpq_add(variation, variation, diff);
      if (r == 1 || mpq_cmp(p, least) < 0) mpq_set(least, p);
    }
    mpq_div_2exp(variation, variation, 1);
    mpq_set_z(scaled, factorial.get());
    mpq_mul(least, least, scaled);
    mpq_set_ui(scaled, 1, 1);
    mpq_sub(least, scaled, least);
    rows.push_back(Row{k, decimal(orders.get()), identity,
                       fixed6(integer(mpq_numref(variation)), integer(mpq_denref(variation))),
                       fixed6(integer(mpq_numref(least)), integer(mpq_denref(least)))});
  }
  for (mpq_ptr q : {p, uniform, diff, variation, least, scaled}) mpq_clear(q);
  return rows;
}

// 52 cards over 36 shuffles reach the rows where the variation is bounded
// by the separation; 257 cards have orders that cannot occur up to k = 8.
TEST(ShuffleStatsClosedForm, AgreesWithPlainRationals) {
  const struct { int cards, shuffles; } cases[] = {{7, 12}, {52, 36}, {100, 20}, {257, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE("cards=" + std::to_string(c.cards));
    EXPECT_EQ(closed_form_table(c.cards, c.shuffles), plain_closed_form(c.cards, c.shuffles));
  }
}

// The orders above uniform, found by the exact products alone: n! C_r =
// (2^k - r + 1) ... (2^k - r + n) against 2^(nk). The model walks them in
// doubles and takes the exact products only where the doubles cannot
// tell; one card (n! C_1 = 2^k exactly) and three (n! C_2 = 2^3k - 2^k,
// within rounding of 2^3k from k = 26 on) take it at every k.
TEST(ShuffleStatsClosedForm, FindsTheOrdersAboveUniform) {
  for (int n : {1, 2, 3, 4, 5, 8, 13, 52}) {
    for (int k = 1; k <= 64; ++k) {
      const auto un = static_cast<unsigned long>(n), uk = static_cast<unsigned long>(k);
      Integer denom, top, product, factor;
      mpz_setbit(denom.get(), un * uk);
      mpz_setbit(top.get(), uk);
      std::uint64_t expected = 0;
      for (unsigned long r = 1; r <= un && mpz_cmp_ui(top.get(), r) >= 0; ++r) {
        mpz_set_ui(product.get(), 1);
        for (unsigned long i = 1; i <= un; ++i) {
          mpz_sub_ui(factor.get(), top.get(), r);
          mpz_add_ui(factor.get(), factor.get(), i);
          mpz_mul(product.get(), product.get(), factor.get());
        }
        if (mpz_cmp(product.get(), denom.get()) <= 0) break;
        expected = r;
      }
      EXPECT_EQ(rising_sequences_above_uniform(n, k), expected) << "n=" << n << " k=" << k;
    }
  }
}

// ---- The enumeration check ----

Distribution distribution_by_rank(int n, int k) {
  Distribution d{n, k, std::vector<std::uint64_t>(1)};
  for (int i = 2; i <= n; ++i) d.weights.resize(d.weights.size() * static_cast<std::size_t>(i));
  for (const auto& [deck, w] : model_distribution(n, k)) {
    std::string cards(deck.begin(), deck.end());
    d.weights[rank_of(cards.data(), n)] = w;
  }
  return d;
}

// One outcome moved from the last order, 4321, to A432 (three rising
// sequences: A2, 3, 4): A432 comes first by rank and is named.
TEST(ShuffleStatsCheck, NamesTheFirstOrderThatDisagrees) {
  Distribution d = distribution_by_rank(4, 2);
  EXPECT_FALSE(first_disagreement(d).has_value());
  EXPECT_EQ(row_of(d), closed_form_table(4, 2)[1]);

  const std::string a432 = {0, 3, 2, 1};
  d.weights[rank_of(a432.data(), 4)] += 1;
  d.weights.back() -= 1;
  const auto found = first_disagreement(d);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(card_names(found->order), "A432");
  EXPECT_EQ(found->closed_form, 5u);  // C(2^2 + 4 - 3, 4) over 2^8
  EXPECT_EQ(found->enumerated, 6u);
}

// ---- The program ----

TEST(ShuffleStats, PrintsTheTableFor52Cards) {
  EXPECT_TRUE(matches_golden(run(SHUFFLE_STATS_PATH, {"52", "12"}), golden, "shuffle_stats_52_12"));
  EXPECT_TRUE(
      matches_golden(run(SHUFFLE_STATS_PATH, {"--csv", "52", "12"}), golden, "shuffle_stats_52_12_csv"));
}

// The build on Boost.Multiprecision's cpp_int, the big integers of the
// WebAssembly engine, prints the GMP build's bytes: tables from one card to
// the limits (rows cut short by the separation, orders that cannot occur,
// the enumeration's figures) and the messages. Under the run wrapper
// (valgrind) the table at the limits would take many minutes and is left out.
TEST(ShuffleStats, TheCppIntBuildPrintsTheSameBytes) {
  const char* wrapper = std::getenv("ETUDES_RUN_WRAPPER");
  const bool wrapped = wrapper != nullptr && *wrapper != '\0';
  const std::vector<std::vector<std::string>> cases = {
      {"--csv", "1", "64"},
      {"--csv", "2", "64"},
      {"52", "36"},
      {"--csv", "53", "64"},
      {"--csv", "257", "12"},
      {"--csv", "1000", "20"},
      {"--csv", "2000", "64"},
      {"--enumerate", "8", "2"},
      {"2001", "1"},
      {"1", "65"},
      {"x", "1"},
  };
  for (const auto& args : cases) {
    if (wrapped && args.back() == "64" && args[1] == "2000") continue;
    SCOPED_TRACE(args[0] + " " + args[1] + " " + args.back());
    const auto gmp = run(SHUFFLE_STATS_PATH, args);
    const auto cpp_int = run(SHUFFLE_STATS_CPP_INT_PATH, args);
    EXPECT_EQ(cpp_int.status, gmp.status);
    EXPECT_EQ(cpp_int.out, gmp.out);
    EXPECT_EQ(cpp_int.err, gmp.err);
    EXPECT_EQ(gmp.status == 0, gmp.err.empty());
  }
}

// Every order's probability from repeat_shuffle's enumeration equals the
// closed form's, and the table printed from it is the same.
TEST(ShuffleStats, EnumerationAgreesWithTheClosedForm) {
  struct Case {
    int max_cards, shuffles;
  };
  for (const Case c : {Case{8, 2}, Case{6, 3}}) {
    for (int n = 1; n <= c.max_cards; ++n) {
      const std::vector<std::string> args = {std::to_string(n), std::to_string(c.shuffles)};
      SCOPED_TRACE(args[0] + " " + args[1]);
      const auto closed = run(SHUFFLE_STATS_PATH, args);
      const auto enumerated = run(SHUFFLE_STATS_PATH, {"--enumerate", args[0], args[1]});
      EXPECT_EQ(closed.status, 0);
      EXPECT_EQ(enumerated.status, 0);
      EXPECT_EQ(enumerated.err, "");
      EXPECT_EQ(enumerated.out, closed.out);
    }
  }
  const auto csv = run(SHUFFLE_STATS_PATH, {"--csv", "--enumerate", "3", "3"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.out,
            "shuffles,orders,identity,variation,separation\n"
            "1,5,5.000000e-01,0.333333,1.000000\n"
            "2,6,3.125000e-01,0.145833,0.625000\n"
            "3,6,2.343750e-01,0.067708,0.343750\n");
}

// At the limits. One shuffle of n cards leaves 1 + A(n, 1) = 2^n - n orders
// possible; after 64 every order can occur and the deck is as good as
// random. (The full table runs in-process: the run wrapper's valgrind would
// take minutes over it.)
TEST(ShuffleStats, RunsAtItsLimits) {
  const auto r = run(SHUFFLE_STATS_PATH, {"--csv", "2000", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  Integer orders;
  mpz_setbit(orders.get(), 2000);
  mpz_sub_ui(orders.get(), orders.get(), 2000);
  Integer identity(2001), denom;
  mpz_setbit(denom.get(), 2000);
  EXPECT_EQ(r.out, "shuffles,orders,identity,variation,separation\n1," + decimal(orders.get()) + "," +
                       scientific6(identity, denom) + ",1.000000,1.000000\n");

  const std::vector<Row> rows = closed_form_table(2000, 64);
  ASSERT_EQ(rows.size(), 64u);
  Integer factorial;
  mpz_fac_ui(factorial.get(), 2000);
  EXPECT_EQ(rows.back().orders, decimal(factorial.get()));
  EXPECT_EQ(rows.back().variation, "0.000000");
  EXPECT_EQ(rows.back().separation, "0.000000");
}

// Each case: exit status 2, nothing on stdout, and on stderr one line that
// names the argument and the limit (a bad command line: that line, the
// usage line and a hint).
TEST(ShuffleStats, BadInput) {
  const std::string usage =
      "Usage: shuffle_stats [--csv] [--enumerate] CARDS SHUFFLES\n"
      "Try 'shuffle_stats --help' for more information.\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"0", "1"}, "CARDS '0': not a positive whole number (1 to 2000)\n"},
      {{"", "1"}, "CARDS '': not a positive whole number (1 to 2000)\n"},
      {{"x", "1"}, "CARDS 'x': not a positive whole number (1 to 2000)\n"},
      {{"-3", "1"}, "CARDS '-3': not a positive whole number (1 to 2000)\n"},
      {{"+-3", "1"}, "CARDS '+-3': not a positive whole number (1 to 2000)\n"},
      {{"5.0", "1"}, "CARDS '5.0': not a positive whole number (1 to 2000)\n"},
      {{" 5", "1"}, "CARDS ' 5': not a positive whole number (1 to 2000)\n"},
      {{"2001", "1"}, "CARDS '2001': beyond the limit of 2000\n"},
      {{"99999999999999999999999", "1"}, "CARDS '99999999999999999999999': beyond the limit of 2000\n"},
      {{"52", "0"}, "SHUFFLES '0': not a positive whole number (1 to 64)\n"},
      {{"52", "-1"}, "SHUFFLES '-1': not a positive whole number (1 to 64)\n"},
      {{"52", "65"}, "SHUFFLES '65': beyond the limit of 64\n"},
      {{"52", "640"}, "SHUFFLES '640': beyond the limit of 64\n"},
      {{"--enumerate", "9", "1"}, "CARDS '9': beyond the limit of 8 for --enumerate\n"},
      {{"--enumerate", "8", "4"}, "SHUFFLES '4': beyond the limit of 3 for --enumerate\n"},
      {{"--enumerate", "2001", "1"}, "CARDS '2001': beyond the limit of 2000\n"},
      {{}, "missing operand\n" + usage},
      {{"52"}, "missing operand\n" + usage},
      {{"52", "12", "3"}, "extra operand '3'\n" + usage},
      {{"--cvs", "52", "12"}, "unrecognized option '--cvs'\n" + usage},
      {{"52", "12", "--cvs"}, "unrecognized option '--cvs'\n" + usage},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "'" + a + "' ";
    SCOPED_TRACE(shown);
    const auto r = run(SHUFFLE_STATS_PATH, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "shuffle_stats: " + c.err);
  }
  // `--` ends the options: a number after it is an operand.
  EXPECT_EQ(run(SHUFFLE_STATS_PATH, {"--", "2", "1"}).out, run(SHUFFLE_STATS_PATH, {"2", "1"}).out);
}

// A build of the program whose n-th heap allocation fails: GMP's
// allocations, the tables' containers and repeat_shuffle's cut arrays.
// Nothing is printed.
//
// GMP cannot return from a failed allocation, so the program ends from
// inside the arithmetic, its numbers still allocated: reachable, not lost,
// but valgrind's leak check (the run wrapper of make test-valgrind) counts
// them. Those cases run without a wrapper only.
TEST(ShuffleStats, ReportsHeapFailureWithoutPrintingAnything) {
  const auto failing = [](int n, const std::vector<std::string>& args) {
    RunOptions options;
    options.env = {{"ETUDES_FAIL_ALLOC", std::to_string(n)}};
    return run(SHUFFLE_STATS_FAILING_ALLOC_PATH, args, options);
  };
  const auto expect_out_of_memory = [](const RunResult& r) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "shuffle_stats: out of memory\n");
    EXPECT_EQ(r.out, "");
  };
  const char* wrapper = std::getenv("ETUDES_RUN_WRAPPER");
  const bool wrapped = wrapper != nullptr && *wrapper != '\0';
  if (!wrapped) {
    for (const int n : {1, 40}) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " of 52 12");
      expect_out_of_memory(failing(n, {"52", "12"}));
    }
  }
  // The enumeration fails in its own containers first, then inside
  // repeatShuffle, which answers with ENOMEM rather than an exception, and
  // last in GMP's sums of the tallies: each allocation in turn, until the
  // run needs none of them failed. Under a wrapper only the first, which
  // comes before GMP's.
  int n = 1;
  for (; n < 200; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of --enumerate 2 2");
    const auto r = failing(n, {"--enumerate", "2", "2"});
    if (r.status == 0) break;
    expect_out_of_memory(r);
    if (wrapped) return;
  }
  EXPECT_LT(n, 200);
}

}  // namespace
