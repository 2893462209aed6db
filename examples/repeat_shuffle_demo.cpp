// repeat_shuffle_demo CARDS K: prints every outcome of K successive riffle
// shuffles of the deck CARDS (up to 8 cards, one character each), one line
// per outcome, through the repeat_shuffle module.
//
// The enumeration can print hundreds of megabytes, so printDeck appends each
// line to a large buffer of the program's own, which goes to standard output
// in big blocks. The first block that cannot be written ends the program:
// the enumeration would otherwise go on for nothing, for hours.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "repeat_shuffle.h"

namespace {

static_assert(sizeof(long) == 8, "K is parsed into a 64-bit long");

constexpr const char* program = "repeat_shuffle_demo";

// Lines are gathered here and written to stdout a block at a time.
constexpr std::size_t buffer_size = 1 << 17;
constexpr std::size_t longest_line = DECK_CAPACITY + 3;  // "[", the cards, "]\n"
char buffer[buffer_size];
std::size_t used = 0;

[[noreturn]] void write_failed(int error) {
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, std::strerror(error));
  std::exit(1);
}

// Writes the gathered lines; ends the program when they cannot be written.
void flush_lines() {
  if (used == 0) return;
  errno = 0;
  if (fwrite_unlocked(buffer, 1, used, stdout) != used) write_failed(errno != 0 ? errno : EIO);
  used = 0;
}

#define TEXT_OF(x) #x
#define NUMBER_TEXT(x) TEXT_OF(x)

// Reads K: decimal digits only, a number from 0 to REPEAT_SHUFFLE_MAX_K.
// On failure returns false with `problem` naming what is wrong.
bool parse_shuffles(std::string_view text, int& k, const char*& problem) {
  if (text.empty()) {
    problem = "K is empty";
    return false;
  }
  const bool signed_negative = text.front() == '-' && text.size() > 1;
  long value = 0;
  for (char c : signed_negative ? text.substr(1) : text) {
    if (c < '0' || c > '9') {
      problem = "K is not a decimal number";
      return false;
    }
    if (value <= REPEAT_SHUFFLE_MAX_K) value = value * 10 + (c - '0');  // stops growing once too large
  }
  if (signed_negative) {
    problem = "K must not be negative";
    return false;
  }
  if (value > REPEAT_SHUFFLE_MAX_K) {
    problem = "K is out of range (0 to " NUMBER_TEXT(REPEAT_SHUFFLE_MAX_K) ")";
    return false;
  }
  k = static_cast<int>(value);
  return true;
}

int usage_error(const char* problem) {
  std::fprintf(stderr, "%s: %s (usage: %s CARDS K)\n", program, problem, program);
  return 2;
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
  if (argc != 3) return usage_error(argc < 3 ? "missing arguments" : "too many arguments");
  const std::string_view cards = argv[1];
  if (cards.size() > DECK_CAPACITY) return usage_error("CARDS has more than 8 cards");
  int k = 0;
  const char* problem = nullptr;
  if (!parse_shuffles(argv[2], k, problem)) return usage_error(problem);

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
  if (shuffle_error == ENOMEM) {
    std::fprintf(stderr, "%s: out of memory\n", program);
    return 1;
  }
  if (std::fflush(stdout) != 0) write_failed(errno);
  return 0;
}
