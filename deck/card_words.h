// The cards of a deck record held in 64-bit words while the insertion
// recursion works on them (internal; not installed): card c is byte c % 8 of
// word c / 8, the platform being little-endian. Inserting a card is then a
// few shifts and masks per word, and a record is written in whole words,
// never card by card (insertion.h says why that matters).
#ifndef ETUDES_DECK_CARD_WORDS_H
#define ETUDES_DECK_CARD_WORDS_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace etudes::deck {

static_assert(std::endian::native == std::endian::little, "card c must be byte c % 8 of its word");

template <std::size_t Capacity>
struct CardWords {
  static constexpr std::size_t count = (Capacity + 7) / 8;
  std::uint64_t word[count];

  // The first Capacity bytes of `cards`; the bytes past them are 0.
  static CardWords load(const char* cards) {
    CardWords w{};
    std::memcpy(w.word, cards, Capacity);
    return w;
  }

  // A record of `size` cards holding these, to pass straight to a function
  // that takes it by value: built where the argument goes, in stores as wide
  // as the loads that will read it. (A load that spans two stores still on
  // their way to the cache waits for both to land.)
  template <class Deck>
  Deck to_deck(int size) const {
    static_assert(sizeof(Deck::cards) == Capacity);
    Deck deck;
    if constexpr (sizeof(Deck) == 24 && offsetof(Deck, size) == 20) {
      // 17 to 20 cards, passed in memory: one 16-byte store for the first
      // 16 places and one 8-byte store for the rest and the count, the
      // pieces in which a 24-byte record is copied and read.
      using Pair = std::uint64_t __attribute__((vector_size(16)));
      const Pair front = {word[0], word[1]};
      const std::uint64_t count_bits = std::uint64_t{static_cast<std::uint32_t>(size)} << 32;
      const std::uint64_t back = (word[2] & 0xFFFFFFFF) | count_bits;
      std::memcpy(&deck, &front, 16);
      std::memcpy(reinterpret_cast<char*>(&deck) + 16, &back, 8);
    } else {
#pragma GCC unroll 4
      for (std::size_t k = 0; k < count; ++k)
        std::memcpy(deck.cards + 8 * k, &word[k], k + 1 < count ? 8 : last_bytes);
      deck.size = size;
    }
    return deck;
  }

  // These cards with `card` put in at index i (0 <= i < Capacity): the cards
  // before i stay, the cards from i on move one place back, and the card in
  // the last place drops out.
  CardWords inserted(int i, unsigned char card) const {
    CardWords out;
#pragma GCC unroll 4
    for (std::size_t k = 0; k < count; ++k) {
      const int b = i - 8 * static_cast<int>(k);  // the index of the new card within word k
      // (b < 8 in the last word and b >= 0 in the first, since 0 <= i < Capacity)
      if (k + 1 < count && b >= 8) {
        out.word[k] = word[k];
      } else if (k > 0 && b < 0) {
        out.word[k] = word[k] << 8 | word[k - 1] >> 56;
      } else {
        const std::uint64_t before = (std::uint64_t{1} << 8 * b) - 1;
        out.word[k] = (word[k] & before) | std::uint64_t{card} << 8 * b | (word[k] & ~before) << 8;
      }
    }
    return out;
  }

 private:
  static constexpr std::size_t last_bytes = Capacity - 8 * (count - 1);  // 1 to 8
};

}  // namespace etudes::deck

#endif
