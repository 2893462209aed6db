// The exact figures of riffle shuffles: the closed form over the Eulerian
// numbers, the figures of an enumerated distribution, and the decimal texts
// of exact rationals.
#include "shuffle_stats_model.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

namespace etudes::deck::stats {

using namespace big;

namespace {

// 10^e.
Integer power_of_ten(std::uint64_t e) {
  Integer p;
  pow(p, 10, e);
  return p;
}

// Rounds q + rem / den to the nearest integer, ties to even (0 <= rem < den).
void round_half_even(Integer& q, const Integer& rem, const Integer& den) {
  Integer twice;
  mul_2exp(twice, rem, 1);
  const int side = cmp(twice, den);
  if (side > 0 || (side == 0 && odd(q))) add(q, q, 1);
}

std::string text_of(const Integer& x) { return decimal(x); }

std::string text_of(std::uint64_t x) { return std::to_string(x); }

}  // namespace

std::string fixed6(const Integer& num, const Integer& den) {
  Integer q, rem;
  mul(q, num, 1000000);
  fdiv_qr(q, rem, q, den);
  round_half_even(q, rem, den);
  const auto fraction = static_cast<unsigned long>(fdiv_q(q, q, 1000000));
  char digits[8];
  std::snprintf(digits, sizeof digits, ".%06lu", fraction);
  return text_of(q) + digits;
}

// The decimal exponent e with 10^e <= v < 10^(e + 1) is first guessed from
// the binary sizes of the two integers (the guess may be off by one), then
// fixed: v * 10^(6 - e), an exact quotient and remainder, must have seven
// digits before the point. Those seven digits, rounded half to even by the
// remainder, are the mantissa; rounding 9999999.5 up carries into the
// exponent.
std::string scientific6(const Integer& num, const Integer& den) {
  if (sign(num) == 0) return "0.000000e+00";
  long num_exp = 0, den_exp = 0;
  const double num_mantissa = mantissa_and_exponent(&num_exp, num);
  const double den_mantissa = mantissa_and_exponent(&den_exp, den);
  long e = static_cast<long>(std::floor(std::log10(num_mantissa / den_mantissa) +
                                        static_cast<double>(num_exp - den_exp) * std::log10(2.0)));
  Integer scaled_num, scaled_den, q, rem;
  for (;;) {
    set(scaled_num, num);
    set(scaled_den, den);
    if (e <= 6)
      mul(scaled_num, scaled_num, power_of_ten(static_cast<std::uint64_t>(6 - e)));
    else
      mul(scaled_den, scaled_den, power_of_ten(static_cast<std::uint64_t>(e - 6)));
    fdiv_qr(q, rem, scaled_num, scaled_den);
    if (cmp(q, 10000000) >= 0)
      ++e;
    else if (cmp(q, 1000000) < 0)
      --e;
    else
      break;
  }
  round_half_even(q, rem, scaled_den);
  auto mantissa = static_cast<unsigned long>(low_bits(q));
  if (mantissa == 10000000) {
    mantissa = 1000000;
    ++e;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%lu.%06lue%c%02ld", mantissa / 1000000, mantissa % 1000000,
                e < 0 ? '-' : '+', e < 0 ? -e : e);
  return text;
}

// A(i, m) = (m + 1) A(i - 1, m) + (i - m) A(i - 1, m - 1), one row from the
// last in place: m runs downwards, so a[m - 1] still holds the last row's
// value when a[m] needs it. A(i, m) = A(i, i - 1 - m), so only the first
// half of each row is computed; the middle entry of an odd row (m = h when
// i = 2h + 1) reads the last row's a[h] as its mirror a[h - 1].
std::vector<Integer> eulerian_row(int n) {
  static_assert(max_cards < 1 << 15, "combine takes factors below 2^15");
  std::vector<Integer> a(static_cast<std::size_t>(n));
  set(a[0], 1);
  for (int i = 2; i <= n; ++i) {
    const int half = (i - 1) / 2;       // the last m this row computes
    const int last_half = (i - 2) / 2;  // the last m the last row holds
    for (int m = half; m >= 1; --m) {
      const auto um = static_cast<std::size_t>(m);
      if (m > last_half) {
        mul(a[um], a[um - 1], static_cast<std::uint64_t>(i + 1));  // (m + 1 + i - m) A(i - 1, m - 1)
      } else {
        combine(a[um], a[um], static_cast<std::uint32_t>(m + 1), a[um - 1],
                static_cast<std::uint32_t>(i - m));
      }
    }
  }
  for (int m = (n - 1) / 2 + 1; m < n; ++m)
    a[static_cast<std::size_t>(m)] = a[static_cast<std::size_t>(n - 1 - m)];
  return a;
}

namespace {

// What every row of one deck size shares.
struct DeckFacts {
  std::uint64_t n;
  std::vector<Integer> eulerian;  // eulerian[r - 1]: the orders with r rising sequences
  Integer factorial;              // n!, the number of orders
};

// The figures of a row, with x = 2^k and D = 2^(nk): an order with r rising
// sequences has probability C_r / D, C_r = C(x + n - r, n), and
//   n! C_r = (x - r + 1) (x - r + 2) ... (x - r + n),
// a product of n factors that falls as r grows and is 0 from r = x + 1 on.
// Every figure below is a quotient of such products, of powers of two and
// of sums of Eulerian numbers, divided once, in the rounding to its text:
// the big divisions never have a big quotient.

// n! C_r.
void scaled_probability(Integer& product, const Integer& two_k, std::uint64_t n, std::uint64_t r) {
  Integer first;
  sub(first, two_k, r - 1);
  rising_product(product, first, n);
}

// The orders above uniform, those with C_r / D > 1/n!, that is n! C_r > D:
// r = 1 .. R for the R returned (0 when there are none), R <= r_max.
//
// g(r) = ln(n! C_r / D) is the sum over i = 1 .. n of ln(1 + (i - r) / x),
// and g(r + 1) = g(r) + ln(1 - n / (x + n - r)). The walk takes them in
// doubles, each step adding a bound on its rounding error: 8 units of the
// last place of the term, of the sum and, where the logarithm's argument
// nears -1 and amplifies its own rounding, of |a| / (1 + a). Where g(r) is
// further from 0 than that bound, its sign decides; within it, the exact
// product does.
std::uint64_t orders_above_uniform(const Integer& two_k, const Integer& denom, std::uint64_t n, int k,
                                   std::uint64_t r_max) {
  constexpr double ulp = std::numeric_limits<double>::epsilon();
  const double x = std::ldexp(1.0, k);
  double g = 0, bound = 0;
  for (std::uint64_t i = 1; i <= n; ++i) {
    const double term = std::log1p(static_cast<double>(i - 1) / x);  // exact argument: x is a power of 2
    g += term;
    bound += 8 * ulp * (term + g);
  }
  std::uint64_t r = 0;
  Integer product;
  while (r < r_max) {
    const std::uint64_t next = r + 1;
    if (next > 1) {
      const double a = -static_cast<double>(n) / (x + static_cast<double>(n - r));
      if (a <= -1) break;  // r = x: C_(x+1) = 0
      const double term = std::log1p(a);
      g += term;
      bound += 8 * ulp * (std::fabs(term) + std::fabs(g) + -a / (1 + a));
    }
    if (g < -bound) break;
    if (g <= bound) {
      scaled_probability(product, two_k, n, next);
      if (cmp(product, denom) <= 0) break;
    }
    r = next;
  }
  return r;
}

// The sum S below by binary splitting. With f_j = x - j and m_j = x + n - j,
// C_r = C_1 P(1, r) / Q(1, r), where P(a, b) and Q(a, b) are the products
// of f_j and of m_j over a <= j < b. Over a range [a, b),
//   T(a, b) = sum over a <= r < b of A(n, r - 1) P(a, r) Q(r, b)
// (a single r: A(n, r - 1) m_r), and two halves [a, b) and [b, c) join as
//   T(a, c) = T(a, b) Q(b, c) + P(a, b) T(b, c),
// so that the sum of A(n, r - 1) C_r over r = 1 .. R is C_1 T(1, R + 1) /
// Q(1, R + 1). The halves' numbers grow alike, so the large
// multiplications are of balanced sizes, where GMP's and cpp_int's
// subquadratic algorithms pay, rather than R products of an Eulerian
// number by a C_r.
struct Split {
  Integer p, q, t;
};

void split(const DeckFacts& deck, const Integer& two_k, std::uint64_t a, std::uint64_t b, bool with_p,
           Split& out) {
  if (b - a == 1) {
    sub(out.p, two_k, a);
    add(out.q, two_k, deck.n - a);
    mul(out.t, deck.eulerian[a - 1], out.q);
    return;
  }
  const std::uint64_t middle = a + (b - a) / 2;
  Split right;
  split(deck, two_k, a, middle, true, out);
  split(deck, two_k, middle, b, with_p, right);
  mul(out.t, out.t, right.q);
  addmul(out.t, out.p, right.t);
  if (with_p) mul(out.p, out.p, right.p);
  mul(out.q, out.q, right.q);
}

// The row after k shuffles.
//
// The identity's probability is C_1 / D = n! C_1 / (n! D). The separation
// distance is 1 - n! min P; the least likely orders have n rising
// sequences, so it is (D - n! C_n) / D, or exactly 1 when they cannot occur.
// The total variation distance is the sum of P - 1/n! over the orders above
// uniform, r = 1 .. R:
//   variation = S / D - S0 / n! = (n! S - D S0) / (n! D)
// where S0 sums A(n, r - 1) and S sums A(n, r - 1) C_r over those r; with
// S = C_1 T / Q from split,
//   variation = (n! C_1 T - D S0 Q) / (n! D Q).
Row row_after(const DeckFacts& deck, int k) {
  const std::uint64_t n = deck.n;
  const auto uk = static_cast<std::uint64_t>(k);
  Row row;
  row.shuffles = k;

  Integer two_k, denom;
  setbit(two_k, uk);
  setbit(denom, n * uk);

  // Orders with more than 2^k rising sequences cannot occur.
  const bool all_orders = cmp(two_k, n) >= 0;
  const std::uint64_t r_max = all_orders ? n : low_bits(two_k);
  if (all_orders) {
    row.orders = text_of(deck.factorial);
  } else {
    Integer orders;
    for (std::uint64_t r = 1; r <= r_max; ++r) add(orders, orders, deck.eulerian[r - 1]);
    row.orders = text_of(orders);
  }

  Integer identity, num, den;
  scaled_probability(identity, two_k, n, 1);  // n! C_1
  mul(den, deck.factorial, denom);
  row.identity = scientific6(identity, den);

  if (all_orders) {
    scaled_probability(num, two_k, n, n);  // n! C_n
    sub(num, denom, num);
  } else {
    set(num, denom);
  }
  row.separation = fixed6(num, denom);

  // The variation distance never exceeds the separation distance (each
  // order below uniform misses at most 1/n! times the separation). Once the
  // separation is below half a unit of the sixth decimal, so is the
  // variation, which then reads 0.000000 without the long sum.
  mul(num, num, 2000000);
  if (cmp(num, denom) < 0) {
    row.variation = "0.000000";
    return row;
  }

  const std::uint64_t above = orders_above_uniform(two_k, denom, n, k, r_max);
  if (above == 0) {
    row.variation = "0.000000";
    return row;
  }
  Integer s0;
  for (std::uint64_t r = 1; r <= above; ++r) add(s0, s0, deck.eulerian[r - 1]);
  Split sums;
  split(deck, two_k, 1, above + 1, false, sums);
  mul(num, identity, sums.t);
  mul(s0, s0, sums.q);
  mul_2exp(s0, s0, n * uk);
  sub(num, num, s0);
  mul(den, den, sums.q);
  row.variation = fixed6(num, den);
  return row;
}

}  // namespace

std::uint64_t rising_sequences_above_uniform(int cards, int shuffles) {
  const auto n = static_cast<std::uint64_t>(cards);
  const auto k = static_cast<std::uint64_t>(shuffles);
  Integer two_k, denom;
  setbit(two_k, k);
  setbit(denom, n * k);
  return orders_above_uniform(two_k, denom, n, shuffles, cmp(two_k, n) >= 0 ? n : low_bits(two_k));
}

std::vector<Row> closed_form_table(int cards, int shuffles) {
  DeckFacts deck{static_cast<std::uint64_t>(cards), eulerian_row(cards), Integer()};
  factorial(deck.factorial, deck.n);
  std::vector<Row> rows;
  for (int k = 1; k <= shuffles; ++k) rows.push_back(row_after(deck, k));
  return rows;
}

std::uint32_t rank_of(const char* cards, int n) {
  std::uint32_t rank = 0;
  unsigned used = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned card = static_cast<unsigned char>(cards[i]);
    // Its digit: how many cards below it are still to come.
    const unsigned digit = card - static_cast<unsigned>(std::popcount(used & ((1u << card) - 1)));
    rank = rank * static_cast<std::uint32_t>(n - i) + digit;
    used |= 1u << card;
  }
  return rank;
}

Order order_of_rank(std::uint32_t rank, int n) {
  std::vector<std::uint32_t> digits(static_cast<std::size_t>(n));
  for (int i = n - 1; i >= 0; --i) {
    const auto radix = static_cast<std::uint32_t>(n - i);
    digits[static_cast<std::size_t>(i)] = rank % radix;
    rank /= radix;
  }
  std::vector<int> left;
  for (int c = 0; c < n; ++c) left.push_back(c);
  Order order;
  for (std::uint32_t d : digits) {
    order.push_back(left[d]);
    left.erase(left.begin() + d);
  }
  return order;
}

int rising_sequences(const Order& order) {
  std::vector<std::size_t> place(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) place[static_cast<std::size_t>(order[i])] = i;
  int r = 1;
  for (std::size_t c = 0; c + 1 < place.size(); ++c)
    if (place[c + 1] < place[c]) ++r;
  return r;
}

Distribution combine_tallies(int cards, int k, const std::vector<std::vector<std::uint64_t>>& tallies) {
  Distribution d{cards, k, std::vector<std::uint64_t>(tallies[0].size(), 0)};
  std::uint64_t ways = 1;  // C(k, j)
  for (int j = 0; j <= k; ++j) {
    const std::uint64_t weight = ways << (k - j);
    const auto& tally = tallies[static_cast<std::size_t>(j)];
    for (std::size_t i = 0; i < tally.size(); ++i) d.weights[i] += weight * tally[i];
    ways = ways * static_cast<std::uint64_t>(k - j) / static_cast<std::uint64_t>(j + 1);
  }
  return d;
}

Row row_of(const Distribution& d) {
  const auto n = static_cast<std::uint64_t>(d.cards);
  Row row;
  row.shuffles = d.shuffles;
  Integer denom, n_factorial, num, den, term;
  setbit(denom, n * static_cast<std::uint64_t>(d.shuffles));
  factorial(n_factorial, n);

  std::uint64_t orders = 0;
  std::uint64_t least = d.weights[0];
  for (std::uint64_t w : d.weights) {
    if (w != 0) ++orders;
    if (w < least) least = w;
    // |n! w - D|, the order's distance from uniform over n! D.
    mul(term, n_factorial, w);
    sub(term, term, denom);
    big::abs(term, term);
    add(num, num, term);
  }
  row.orders = text_of(orders);
  set(term, d.weights[0]);
  row.identity = scientific6(term, denom);
  mul(den, n_factorial, denom);
  mul_2exp(den, den, 1);  // the half of the sum
  row.variation = fixed6(num, den);
  mul(num, n_factorial, least);
  sub(num, denom, num);
  row.separation = fixed6(num, denom);
  return row;
}

std::optional<Disagreement> first_disagreement(const Distribution& d) {
  const int n = d.cards;
  // closed[r]: C(2^k + n - r, n), the numerator over 2^(nk).
  std::vector<std::uint64_t> closed(static_cast<std::size_t>(n) + 1);
  Integer c;
  for (int r = 1; r <= n; ++r) {
    binomial(c, (std::uint64_t{1} << d.shuffles) + static_cast<std::uint64_t>(n - r),
             static_cast<std::uint64_t>(n));
    closed[static_cast<std::size_t>(r)] = low_bits(c);
  }
  for (std::size_t i = 0; i < d.weights.size(); ++i) {
    Order order = order_of_rank(static_cast<std::uint32_t>(i), n);
    const std::uint64_t expected = closed[static_cast<std::size_t>(rising_sequences(order))];
    if (d.weights[i] != expected) return Disagreement{std::move(order), d.weights[i], expected};
  }
  return std::nullopt;
}

std::string card_names(const Order& order) {
  static constexpr char names[] = "A2345678";
  std::string s;
  for (int card : order) s += names[card];
  return s;
}

}  // namespace etudes::deck::stats
