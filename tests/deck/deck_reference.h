// Reference enumerations for the deck tests, written differently from the
// modules: every interleaving is built from the set of places that the giving
// deck's cards take, and the lot is then sorted into the order in which the
// modules must print it.
#ifndef ETUDES_TESTS_DECK_REFERENCE_H
#define ETUDES_TESTS_DECK_REFERENCE_H

#include <algorithm>
#include <bit>
#include <string>
#include <utility>
#include <vector>

namespace deck_reference {

using Lines = std::vector<std::string>;

// Every deck that inserting the cards of `giving` into `receiving` can make,
// each giving card t at index i(m-t) + t; ordered by the insert indices
// (i1, ..., im) from the largest down, i1 being the last giving card's.
inline Lines insertions(const std::string& receiving, const std::string& giving) {
  const int m = static_cast<int>(giving.size());
  const int total = static_cast<int>(receiving.size()) + m;
  std::vector<std::pair<std::vector<int>, std::string>> found;
  for (unsigned mask = 0; mask < (1u << total); ++mask) {
    if (std::popcount(mask) != m) continue;
    std::string deck;
    std::vector<int> places;  // where giving cards 0, 1, ... stand
    std::size_t r = 0, g = 0;
    for (int place = 0; place < total; ++place) {
      if (mask >> place & 1u) {
        places.push_back(place);
        deck += giving[g++];
      } else {
        deck += receiving[r++];
      }
    }
    std::vector<int> key;
    for (int t = m - 1; t >= 0; --t) key.push_back(places[static_cast<std::size_t>(t)] - t);
    found.emplace_back(key, deck);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  Lines lines;
  for (auto& f : found) lines.push_back(f.second);
  return lines;
}

// The strictly larger deck receives; on equal counts the lower deck.
inline Lines interleavings(const std::string& upper, const std::string& lower) {
  return upper.size() > lower.size() ? insertions(upper, lower) : insertions(lower, upper);
}

// Every cut, from the largest upper part down to one card on top.
inline Lines shuffles(const std::string& deck) {
  Lines lines;
  for (std::size_t cut = deck.size(); cut-- > 1;) {
    Lines part = interleavings(deck.substr(0, cut), deck.substr(cut));
    lines.insert(lines.end(), part.begin(), part.end());
  }
  return lines;
}

inline Lines repeated(const std::string& deck, int k) {
  if (k < 0) return {};
  if (k == 0) return {deck};
  Lines lines;
  for (const std::string& outcome : shuffles(deck)) {
    Lines more = repeated(outcome, k - 1);
    lines.insert(lines.end(), more.begin(), more.end());
  }
  return lines;
}

// True when `deck` keeps the cards of both `a` and `b` in their own order
// and holds nothing else (the cards of a and b all differ).
inline bool is_merge(const std::string& deck, const std::string& a, const std::string& b) {
  if (deck.size() != a.size() + b.size()) return false;
  std::size_t i = 0, j = 0;
  for (char c : deck) {
    if (i < a.size() && c == a[i])
      ++i;
    else if (j < b.size() && c == b[j])
      ++j;
    else
      return false;
  }
  return true;
}

}  // namespace deck_reference

#endif
