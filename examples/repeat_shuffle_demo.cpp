// repeat_shuffle_demo [OPTION]... CARDS K: prints every outcome of K
// successive riffle shuffles of the deck CARDS (up to 8 cards, one character
// each), one line per outcome, through the repeat_shuffle module.
//
// The enumeration can print hundreds of megabytes, so printDeck appends each
// line to a large buffer of the program's own, which goes to standard output
// in big blocks. The first block that cannot be written ends the program:
// the enumeration would otherwise go on for nothing, for hours.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "cli.h"
#include "repeat_shuffle.h"

namespace {

namespace cli = etudes::deck;

#define TEXT_OF(x) #x
#define NUMBER_TEXT(x) TEXT_OF(x)

const cli::Program program = {
    "repeat_shuffle_demo", "CARDS K",
    "Print every outcome of K successive riffle shuffles of the deck CARDS, one\n"
    "line per outcome: \"[\", the cards, \"]\". CARDS holds 0 to 8 cards, one byte\n"
    "each, top card first; K is a whole number from 0 to " NUMBER_TEXT(REPEAT_SHUFFLE_MAX_K) ".\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"};

// Lines are gathered here and written to stdout a block at a time.
constexpr std::size_t buffer_size = 1 << 17;
constexpr std::size_t longest_line = DECK_CAPACITY + 3;  // "[", the cards, "]\n"
char buffer[buffer_size];
std::size_t used = 0;

[[noreturn]] void write_failed(int error) { std::exit(cli::stdout_failed(program, error)); }

// Writes the gathered lines; ends the program when they cannot be written.
void flush_lines() {
  if (used == 0) return;
  errno = 0;
  if (fwrite_unlocked(buffer, 1, used, stdout) != used) write_failed(errno != 0 ? errno : EIO);
  used = 0;
}

// Reads K: decimal digits only, a number from 0 to REPEAT_SHUFFLE_MAX_K.
// On failure returns false with `problem` saying what is wrong.
bool parse_shuffles(std::string_view text, int& k, const char*& problem) {
  if (text.empty()) {
    problem = "empty";
    return false;
  }
  const bool signed_negative = text.front() == '-' && text.size() > 1;
  long value = 0;
  for (char c : signed_negative ? text.substr(1) : text) {
    if (c < '0' || c > '9') {
      problem = "not a decimal number";
      return false;
    }
    if (value <= REPEAT_SHUFFLE_MAX_K) value = value * 10 + (c - '0');  // stops growing once too large
  }
  if (signed_negative) {
    problem = "negative";
    return false;
  }
  if (value > REPEAT_SHUFFLE_MAX_K) {
    problem = "out of range (0 to " NUMBER_TEXT(REPEAT_SHUFFLE_MAX_K) ")";
    return false;
  }
  k = static_cast<int>(value);
  return true;
}

}  // namespace

extern "C" void printDeck(CardDeck deck) {
  if (buffer_size - used < longest_line) flush_lines();
  int n = deck.size < 0 ? 0 : deck.size;
  if (n > DECK_CAPACITY) n = DECK_CAPACITY;
  char* line = buffer + used;
  line[0] = '[';
  std::memcpy(line + 1, deck.cards, DECK_CAPACITY);  // fixed size: one move; the tail is overwritten
  line[n + 1] = ']';
  line[n + 2] = '\n';
  used += static_cast<std::size_t>(n) + 3;
}

int main(int argc, char** argv) {
  static const option options[] = {{nullptr, 0, nullptr, 0}};
  const int first = cli::parse_options(program, argc, argv, options, "", [](int, const char*) {});
  const int operands = argc - first;
  if (operands == 0) cli::usage_error(program, "missing operands CARDS and K");
  if (operands == 1) cli::usage_error(program, "missing operand K after '%s'", argv[first]);
  if (operands > 2) cli::usage_error(program, "extra operand '%s'", argv[first + 2]);
  const std::string_view cards = argv[first];
  if (cards.size() > DECK_CAPACITY)
    cli::usage_error(program, "invalid CARDS '%s': more than %d cards", argv[first], DECK_CAPACITY);
  int k = 0;
  const char* problem = nullptr;
  if (!parse_shuffles(argv[first + 1], k, problem))
    cli::usage_error(program, "invalid K '%s': %s", argv[first + 1], problem);

  CardDeck deck{};
  std::memcpy(deck.cards, cards.data(), cards.size());
  deck.size = static_cast<int>(cards.size());

  // Blocks of buffer_size go straight through; stdout needs no buffer of its own.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  flockfile(stdout);
  errno = 0;
  repeatShuffle(deck, k);
  const int shuffle_error = errno;
  flush_lines();
  funlockfile(stdout);
  if (shuffle_error == ENOMEM) return cli::fail(program, "out of memory");
  if (std::fflush(stdout) != 0) write_failed(errno);
  return 0;
}
