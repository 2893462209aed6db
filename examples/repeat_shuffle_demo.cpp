// repeat_shuffle_demo [OPTION]... CARDS K: prints every outcome of K
// successive riffle shuffles of the deck CARDS (up to 8 cards, one character
// each), one line per outcome, through the repeat_shuffle module.
//
// --count prints how many lines and bytes the enumeration would write,
// exactly, without running it. Before a run whose output would pass 1 GiB
// into a terminal, a warning goes to stderr: four shuffles of 8 cards are
// 46 GB.
//
// The enumeration can print hundreds of megabytes, so printDeck appends each
// line to a large buffer of the program's own, which goes to standard output
// in big blocks (line_blocks.h). The first block that cannot be written ends
// the program: the enumeration would otherwise go on for nothing, for hours.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "line_blocks.h"
#include "operands.h"
#include "options.h"
#include "program.h"
#include "repeat_shuffle.h"

namespace {

namespace toolkit = etudes::toolkit;

#define TEXT_OF(x) #x
#define NUMBER_TEXT(x) TEXT_OF(x)

const toolkit::Program program = {
    "repeat_shuffle_demo", "[--count] CARDS K",
    "Print every outcome of K successive riffle shuffles of the deck CARDS, one\n"
    "line per outcome: \"[\", the cards, \"]\". CARDS holds 0 to 8 cards, one byte\n"
    "each, top card first; K is a whole number from 0 to " NUMBER_TEXT(REPEAT_SHUFFLE_MAX_K) ".\n"
    "\n"
    "  --count    print only how many lines and bytes the output has, exactly,\n"
    "             as \"LINES lines, BYTES bytes\"\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"};

// An exact whole number in base 10^9 limbs, least significant first, for
// the counts of lines and bytes: (2^8 - 2)^1000 has 2405 digits. Each count
// is a product of at most REPEAT_SHUFFLE_MAX_K + 1 factors below 10^3, so
// it has fewer than 3 (REPEAT_SHUFFLE_MAX_K + 1) digits.
class ExactCount {
 public:
  explicit ExactCount(std::uint32_t value) : limbs_{value % limb_base, value / limb_base} {
    used_ = limbs_[1] != 0 ? 2 : 1;
  }

  // Multiplies by `factor` (below 10^3).
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < used_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product % limb_base);
      carry = product / limb_base;
    }
    if (carry != 0) limbs_[used_++] = static_cast<std::uint32_t>(carry);
  }

  // Whether the number is above `limit`, which is below 10^18.
  bool exceeds(std::uint64_t limit) const {
    if (used_ > 2) return true;  // at least 10^18
    return std::uint64_t{limbs_[1]} * limb_base + limbs_[0] > limit;
  }

  // Writes the decimal digits, without leading zeros.
  void print(std::FILE* stream) const {
    std::fprintf(stream, "%u", limbs_[used_ - 1]);
    for (int i = used_ - 2; i >= 0; --i) std::fprintf(stream, "%09u", limbs_[i]);
  }

 private:
  static constexpr std::uint32_t limb_base = 1000000000;
  static constexpr int max_limbs = 3 * (REPEAT_SHUFFLE_MAX_K + 1) / 9 + 1;
  std::uint32_t limbs_[max_limbs];
  int used_;
};

// The lines that k shuffles of a deck of `cards` cards print: the deck
// itself once without a shuffle, nothing for a deck with no cut, otherwise
// the 2^cards - 2 outcomes of one shuffle, k times over.
ExactCount output_lines(int cards, int k) {
  if (k == 0) return ExactCount(1);
  if (cards < 2) return ExactCount(0);
  ExactCount lines(1);
  for (int i = 0; i < k; ++i) lines.multiply((1u << cards) - 2);
  return lines;
}

constexpr std::uint64_t terminal_warning_bytes = std::uint64_t{1} << 30;

[[noreturn]] void write_failed(int error) { std::exit(toolkit::stdout_failed(program, error)); }

etudes::deck::LineBlocks<write_failed> output;

// Reads K: decimal digits (after a '+', if any), a number from 0 to
// REPEAT_SHUFFLE_MAX_K.
// On failure returns false with `problem` saying what is wrong.
bool parse_shuffles(std::string_view text, int& k, const char*& problem) {
  if (text.empty()) {
    problem = "empty";
    return false;
  }
  // A minus before digits is a negative number; before anything else, junk.
  const bool signed_negative = text.size() > 1 && text[0] == '-' && text[1] >= '0' && text[1] <= '9';
  std::uint64_t value = 0;
  const auto read =
      toolkit::parse_digits(signed_negative ? text.substr(1) : text, REPEAT_SHUFFLE_MAX_K, value);
  if (read == toolkit::Digits::not_digits) {
    problem = "not a decimal number";
    return false;
  }
  if (signed_negative) {
    problem = "negative";
    return false;
  }
  if (read == toolkit::Digits::beyond_limit) {
    problem = "out of range (0 to " NUMBER_TEXT(REPEAT_SHUFFLE_MAX_K) ")";
    return false;
  }
  k = static_cast<int>(value);
  return true;
}

}  // namespace

extern "C" void printDeck(CardDeck deck) { output.append(deck); }

namespace {

int run(int argc, char** argv) {
  static const option options[] = {{"count", no_argument, nullptr, 'c'}, {nullptr, 0, nullptr, 0}};
  bool count_only = false;
  const int first =
      toolkit::parse_options(program, argc, argv, options, [&](int, const char*) { count_only = true; });
  const int operands = argc - first;
  if (operands == 0) toolkit::usage_error(program, "missing operands CARDS and K");
  if (operands == 1) toolkit::usage_error(program, "missing operand K after '%s'", argv[first]);
  if (operands > 2) toolkit::usage_error(program, "extra operand '%s'", argv[first + 2]);
  const std::string_view cards = argv[first];
  if (cards.size() > DECK_CAPACITY)
    toolkit::usage_error(program, "invalid CARDS '%s': more than %d cards", argv[first], DECK_CAPACITY);
  int k = 0;
  const char* problem = nullptr;
  if (!parse_shuffles(argv[first + 1], k, problem))
    toolkit::usage_error(program, "invalid K '%s': %s", argv[first + 1], problem);

  CardDeck deck{};
  std::memcpy(deck.cards, cards.data(), cards.size());
  deck.size = static_cast<int>(cards.size());

  const ExactCount lines = output_lines(deck.size, k);
  ExactCount bytes = lines;
  bytes.multiply(static_cast<std::uint32_t>(deck.size) + 3);  // "[", the cards, "]\n"
  if (count_only) {
    lines.print(stdout);
    std::fputs(" lines, ", stdout);
    bytes.print(stdout);
    std::fputs(" bytes\n", stdout);
    return 0;
  }
  if (bytes.exceeds(terminal_warning_bytes) && isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "%s: warning: writing more than 1 GiB to a terminal (", program.name);
    bytes.print(stderr);
    std::fputs(" bytes)\n", stderr);
  }

  // The lines go straight to the descriptor: stdout's stream is not used.
  errno = 0;
  repeatShuffle(deck, k);
  if (errno == ENOMEM) return toolkit::fail(program, "out of memory");
  output.flush();
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return toolkit::run_program(program, argc, argv, run); }
