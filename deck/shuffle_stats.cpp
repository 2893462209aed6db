// shuffle_stats [--csv] [--enumerate] CARDS SHUFFLES: how close to random a
// deck of CARDS cards is after 1 .. SHUFFLES riffle shuffles, computed
// exactly. With --enumerate the distribution comes from the repeat_shuffle
// enumeration instead, whose every order is checked against the closed form.
//
// The whole table is computed before the first byte is printed, so a run
// that fails prints nothing.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operands.h"
#include "options.h"
#include "program.h"
#include "repeat_shuffle.h"
#include "shuffle_stats_model.h"
#include "shuffle_stats_table.h"

namespace {

namespace stats = etudes::deck::stats;
namespace toolkit = etudes::toolkit;
using toolkit::fail;
using toolkit::Program;

const Program program{"shuffle_stats", "[--csv] [--enumerate] CARDS SHUFFLES",
                      "How close to random a deck of CARDS cards is after 1, 2, ... SHUFFLES riffle\n"
                      "shuffles, computed exactly. One row per number of shuffles: how many orders\n"
                      "the deck can be in, the probability that it is back in its original order,\n"
                      "and its total variation and separation distances to a uniformly random deck.\n"
                      "CARDS: 1 to 2000; SHUFFLES: 1 to 64.\n"
                      "\n"
                      "  --csv        comma-separated values under a header line instead of a table\n"
                      "  --enumerate  build the distribution from the repeat_shuffle enumeration\n"
                      "               (CARDS up to 8, SHUFFLES up to 3), check every order's\n"
                      "               probability against the closed form, and exit 1 naming the\n"
                      "               first order that disagrees\n"
                      "  --help       print this help and exit\n"
                      "  --version    print the version and exit\n"};

// The big integers have no way back from a failed allocation: the
// arithmetic ends the program here. Nothing has been printed at that point.
[[noreturn]] void out_of_memory() {
  fail(program, "out of memory");
  std::exit(1);
}

// Reads CARDS or SHUFFLES: decimal digits only, from 1 to `limit`; nullopt
// after one line naming the argument and the limit (misuse).
std::optional<int> parse_count(const char* name, std::string_view text, int limit) {
  int count = 0;
  const std::string bad = stats::read_count(name, text, limit, count);
  if (!bad.empty()) {
    fail(program, "%s", bad.c_str());
    return std::nullopt;
  }
  return count;
}

// The enumeration's tally: printDeck counts each finished deck here, by the
// rank of its order. The cards are 0 .. n - 1, so a deck is its own order.
std::vector<std::uint64_t>* tally = nullptr;
int tally_cards = 0;

struct Enumerated {
  std::vector<stats::Row> rows;
  std::optional<stats::Disagreement> disagreement;
  int disagreement_shuffles = 0;
};

// Tallies the j-shuffle enumerations for j = 1 .. shuffles and combines
// them into the distribution after each k. Nothing when repeat_shuffle
// cannot have its cut arrays.
std::optional<Enumerated> enumerate(int cards, int shuffles) {
  std::uint64_t orders = 1;
  for (int i = 2; i <= cards; ++i) orders *= static_cast<std::uint64_t>(i);
  std::vector<std::vector<std::uint64_t>> tallies(static_cast<std::size_t>(shuffles) + 1,
                                                  std::vector<std::uint64_t>(orders, 0));
  tallies[0][0] = 1;  // no shuffle: the deck as it was
  CardDeck deck{};
  for (int i = 0; i < cards; ++i) deck.cards[i] = static_cast<char>(i);
  deck.size = cards;
  tally_cards = cards;
  for (int j = 1; j <= shuffles; ++j) {
    tally = &tallies[static_cast<std::size_t>(j)];
    errno = 0;
    repeatShuffle(deck, j);
    tally = nullptr;
    if (errno == ENOMEM) return std::nullopt;
  }

  Enumerated result;
  for (int k = 1; k <= shuffles; ++k) {
    const stats::Distribution d = stats::combine_tallies(cards, k, tallies);
    result.rows.push_back(stats::row_of(d));
    if (!result.disagreement) {
      result.disagreement = stats::first_disagreement(d);
      result.disagreement_shuffles = k;
    }
  }
  return result;
}

// Writes the text to standard output; false (reported) when a write or
// the flush fails.
bool print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return toolkit::check_stdout(program) == 0;
}

}  // namespace

extern "C" void printDeck(CardDeck deck) { ++(*tally)[stats::rank_of(deck.cards, tally_cards)]; }

namespace {

int run(int argc, char** argv) {
  bool csv = false;
  bool check = false;
  static const option options[] = {
      {"csv", no_argument, nullptr, 'c'},
      {"enumerate", no_argument, nullptr, 'e'},
      {nullptr, 0, nullptr, 0},
  };
  const int first = toolkit::parse_options(program, argc, argv, options, [&](int code, const char*) {
    if (code == 'c') csv = true;
    if (code == 'e') check = true;
  });
  const int operands = argc - first;
  if (operands < 2) toolkit::usage_error(program, "missing operand");
  if (operands > 2) toolkit::usage_error(program, "extra operand '%s'", argv[first + 2]);
  const char* const cards_text = argv[first];
  const char* const shuffles_text = argv[first + 1];
  // (Returned from, not exited: the messages' strings are freed first.)
  const std::optional<int> cards_read = parse_count("CARDS", cards_text, stats::max_cards);
  if (!cards_read) return 2;
  const std::optional<int> shuffles_read = parse_count("SHUFFLES", shuffles_text, stats::max_shuffles);
  if (!shuffles_read) return 2;
  const int cards = *cards_read;
  const int shuffles = *shuffles_read;

  etudes::deck::big::on_allocation_failure(out_of_memory);
  if (!check) return print(stats::render(stats::closed_form_table(cards, shuffles), csv)) ? 0 : 1;

  if (cards > stats::enumerate_max_cards) {
    fail(program, "CARDS '%s': beyond the limit of %d for --enumerate", cards_text,
         stats::enumerate_max_cards);
    return 2;
  }
  if (shuffles > stats::enumerate_max_shuffles) {
    fail(program, "SHUFFLES '%s': beyond the limit of %d for --enumerate", shuffles_text,
         stats::enumerate_max_shuffles);
    return 2;
  }
  const std::optional<Enumerated> enumerated = enumerate(cards, shuffles);
  if (!enumerated) return fail(program, "out of memory");
  const Enumerated& e = *enumerated;
  if (!print(stats::render(e.rows, csv))) return 1;
  if (!e.disagreement) return 0;
  const stats::Disagreement& d = *e.disagreement;
  return fail(
      program,
      "after %d shuffles the order [%s] has probability %llu/2^%d by the enumeration but %llu/2^%d by "
      "the closed form",
      e.disagreement_shuffles, stats::card_names(d.order).c_str(),
      static_cast<unsigned long long>(d.enumerated), cards * e.disagreement_shuffles,
      static_cast<unsigned long long>(d.closed_form), cards * e.disagreement_shuffles);
}

}  // namespace

int main(int argc, char** argv) { return toolkit::run_program(program, argc, argv, run); }
