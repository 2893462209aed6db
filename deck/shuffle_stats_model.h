// The exact arithmetic of shuffle_stats (internal; not installed): how far a
// deck of n cards is from random after k riffle shuffles.
//
// The model: one shuffle cuts the deck after c cards with probability
// C(n, c) / 2^n and drops the cards of the two packets one at a time, each
// from a packet with probability proportional to its size; every pair (cut,
// interleaving) has probability 2^-n. After k shuffles an order whose
// permutation has r rising sequences has probability C(2^k + n - r, n) /
// 2^(nk), and A(n, r - 1) orders (an Eulerian number) have r of them.
//
// Every figure is an exact rational of big integers (big_integer.h: GMP in
// the native build) until it is rounded to its decimal text, once, at the
// end.
#ifndef ETUDES_DECK_SHUFFLE_STATS_MODEL_H
#define ETUDES_DECK_SHUFFLE_STATS_MODEL_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "big_integer.h"

namespace etudes::deck::stats {

using big::Integer;

// The limits of the closed form. The cost grows with the cube of the cards
// (the Eulerian numbers) and with the square of the shuffles (numbers of
// n k bits); at these limits a run takes about half a second.
constexpr int max_cards = 2000;
constexpr int max_shuffles = 64;

// The limits of the enumeration check: repeat_shuffle holds 8 cards, and
// 3 shuffles of 8 cards are already 254^3 = 16,387,064 outcomes.
constexpr int enumerate_max_cards = 8;
constexpr int enumerate_max_shuffles = 3;

// num / den (num >= 0, den > 0) with exactly six digits after the point,
// rounded to nearest, ties to even: "0.614135", "1.000000".
std::string fixed6(const Integer& num, const Integer& den);

// num / den (num > 0, den > 0) as printf's "%.6e" writes it, rounded from the
// exact value to nearest, ties to even: "1.176836e-14", "1.000000e+00".
std::string scientific6(const Integer& num, const Integer& den);

// One row of the table: the figures after `shuffles` shuffles, as printed.
struct Row {
  int shuffles = 0;
  std::string orders;      // how many orders have non-zero probability
  std::string identity;    // the probability of the original order, "%.6e"
  std::string variation;   // total variation distance to uniform, 6 decimals
  std::string separation;  // separation distance to uniform, 6 decimals
  bool operator==(const Row&) const = default;
};

// A(n, 0) ... A(n, n - 1): how many permutations of n >= 1 items have
// 0 ... n - 1 descents.
std::vector<Integer> eulerian_row(int n);

// The rows for k = 1 .. shuffles of a deck of `cards` cards, from the closed
// form. Callers keep 1 <= cards <= max_cards and 1 <= shuffles <= max_shuffles.
std::vector<Row> closed_form_table(int cards, int shuffles);

// After `shuffles` shuffles of `cards` cards, the orders with 1 .. R rising
// sequences are each more likely than 1/n!, and the others are not: R, 0
// when none is. The variation distance sums over those orders.
std::uint64_t rising_sequences_above_uniform(int cards, int shuffles);

// The permutations of n <= 8 cards, numbered 0 .. n! - 1 in lexicographic
// order of the deck read from the top; the cards are 0 .. n - 1.
using Order = std::vector<int>;
std::uint32_t rank_of(const char* cards, int n);
Order order_of_rank(std::uint32_t rank, int n);

// The number of rising sequences of an order: maximal runs of cards c,
// c + 1, ... that lie in this order from the top down.
int rising_sequences(const Order& order);

// An exact distribution of n <= 8 cards after k shuffles: the order with
// rank i has probability weights[i] / 2^(nk).
struct Distribution {
  int cards = 0;
  int shuffles = 0;
  std::vector<std::uint64_t> weights;
};

// The distribution after k shuffles from the enumeration's tallies:
// tallies[j][i] counts the outcomes of order i among every sequence of j
// shuffles with a cut inside the deck (tallies[0] is the unchanged deck
// once). Each of the k shuffles is one of 2^n (cut, interleaving) pairs, the
// two cuts at the ends leave the deck as it is, so the j-shuffle outcomes
// count C(k, j) 2^(k - j) times. Needs tallies[0 .. k].
Distribution combine_tallies(int cards, int k, const std::vector<std::vector<std::uint64_t>>& tallies);

// The row of the table that a distribution gives.
Row row_of(const Distribution& d);

// The first order, by rank, whose probability in `d` differs from the closed
// form's, with both numerators over 2^(nk); nothing when all agree.
struct Disagreement {
  Order order;
  std::uint64_t enumerated = 0;
  std::uint64_t closed_form = 0;
};
std::optional<Disagreement> first_disagreement(const Distribution& d);

// The cards of an order as the suite prints them: A, 2, ... 8.
std::string card_names(const Order& order);

}  // namespace etudes::deck::stats

#endif
