// The WebAssembly engine: the programs' answers from the programs' own
// cores, for web/etudes.js to wrap into its JavaScript calls. Nothing here
// computes an answer: each entry point reads its operands with the code the
// program reads them with, calls the same core and renders the same text.
//
// The reply convention. Every entry point takes its operands as the texts a
// program would get as arguments, each as the address and the size of its
// UTF-8 bytes (owned by the caller; no terminating zero needed), and returns
// a reply in the module's memory, which the caller reads and then hands back
// to etudes_release:
//
//   offset 0: uint32 status   0: the bytes are the answer: byte for byte
//                             what the program writes to standard output,
//                             or numbers and records laid out as each
//                             entry point says; 1: the bytes are the error
//                             message, the program's one line without its
//                             name and its newline ("base must be a whole
//                             number from 2 to 36: '37'"), or "out of
//                             memory"
//   offset 4: uint32 size     the count of bytes
//   offset 8: the bytes, `size` of them and a terminating zero
//
// An operand that a program may go without (integrate's tolerance) is
// absent when its address is 0; the program's default holds then.
//
// A failed allocation anywhere inside a call unwinds it (std::bad_alloc,
// thrown by throw_out_of_memory), releasing everything the call took, and
// the reply is the static one whose text is "out of memory"; the engine
// stays usable. emscripten's exceptions (3.1.6: thrown and caught in
// JavaScript) take a few blocks of their own to be thrown and caught,
// which web/allocation.cpp serves from a reserve while a call unwinds, so
// that a heap without a byte to spare, from any point of a call on, still
// gives that reply and never a trap.
//
// The module's memory grows as a call needs it, up to 2 GiB: a maze whose
// text and carving need more is refused as maze_generate refuses a maze its
// memory cannot hold ("cannot make a 50001 x 50001 maze: out of memory (it
// needs N bytes)", N the bytes of the text and the carving), before
// anything is asked for.
//
// Some answers are numbers rather than text: integrate's and sample's
// replies hold doubles, toBaseSteps' int64s and mazeSearch's and
// riffleOutcomes' counts and offsets, laid out so that each starts aligned
// (malloc's blocks are 8-aligned, and the header takes 8 bytes), for
// etudes.js to read or copy as they are. Answers with a shape of their own
// (functions' list, plotMarks' marks) are JSON texts, their numbers written
// with 17 significant digits, which read back as the same doubles.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "allocation.h"
#include "deck_shuffle.h"
#include "insertion.h"
#include "int_to_text_core.h"
#include "integrate_operands.h"
#include "maze_carve.h"
#include "maze_measure.h"
#include "maze_solver.h"
#include "operands.h"
#include "plot_marks.h"
#include "plot_operands.h"
#include "quadrature.h"
#include "shuffle_stats_model.h"
#include "shuffle_stats_table.h"
#include "to_base_operands.h"

namespace {

// A reply's first eight bytes; the text follows them.
struct Header {
  std::uint32_t status;
  std::uint32_t size;
};
static_assert(sizeof(Header) == 8);

enum Status : std::uint32_t { answer = 0, error = 1 };

char* text_of(Header* reply) { return reinterpret_cast<char*>(reply) + sizeof(Header); }

// The reply to a call that ran out of memory: static, so that it needs no
// allocation; etudes_release leaves it alone.
struct StaticReply {
  Header header;
  char text[sizeof "out of memory"];
};
constinit StaticReply out_of_memory_reply{{error, sizeof "out of memory" - 1}, "out of memory"};
Header* const out_of_memory = &out_of_memory_reply.header;

// What a call gives: its status and its bytes.
struct Outcome {
  Status status;
  std::string text;
};

// A reply of `size` bytes for a call to fill, with its terminating zero;
// freed on the way out unless handed over. Throws std::bad_alloc when it
// cannot be had.
class Reply {
 public:
  Reply(Status status, std::size_t size) {
    if (size > UINT32_MAX - sizeof(Header) - 1) throw_out_of_memory();
    reply_ = static_cast<Header*>(std::malloc(sizeof(Header) + size + 1));
    if (reply_ == nullptr) throw_out_of_memory();
    reply_->status = status;
    reply_->size = static_cast<std::uint32_t>(size);
    bytes()[size] = '\0';
  }
  // A reply holding `text`.
  Reply(Status status, std::string_view text) : Reply(status, text.size()) {
    std::memcpy(bytes(), text.data(), text.size());
  }
  Reply(Reply&& other) noexcept : reply_(std::exchange(other.reply_, nullptr)) {}
  ~Reply() { std::free(reply_); }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  Reply& operator=(Reply&&) = delete;
  char* bytes() { return text_of(reply_); }
  Header* release() { return std::exchange(reply_, nullptr); }

 private:
  Header* reply_;
};

// Runs a call and replies to it; out of memory anywhere inside, the call's
// objects are released on the way out and the reply says so. A call gives
// its Outcome, or a Reply it filled itself.
template <class Call>
Header* answer_to(Call call) noexcept {
  try {
    auto outcome = call();
    if constexpr (std::is_same_v<decltype(outcome), Outcome>)
      return Reply(outcome.status, outcome.text).release();
    else
      return outcome.release();
  } catch (const std::bad_alloc&) {
    out_of_memory_caught();
    return out_of_memory;
  }
}

// A printf-style message as a string.
template <class... Args>
std::string formatted(const char* format, Args... args) {
  const int size = std::snprintf(nullptr, 0, format, args...);
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

// The module's memory, and so the most a call may need: emscripten's
// largest (-sMAXIMUM_MEMORY in web/CMakeLists.txt).
constexpr std::uint64_t memory_limit = std::uint64_t{1} << 31;

// Appends `text` to `json` as a JSON string: quoted, with quotes,
// backslashes and control characters escaped.
void append_json_string(std::string& json, std::string_view text) {
  json.push_back('"');
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      json.push_back('\\');
      json.push_back(c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      json += formatted("\\u%04x", static_cast<unsigned>(c));
    } else {
      json.push_back(c);
    }
  }
  json.push_back('"');
}

// Appends a double to `json` with 17 significant digits (+ 0.0: no -0); an
// infinity as 1e999, which JSON.parse reads as one, and NaN as null.
void append_json_number(std::string& json, double x) {
  if (std::isnan(x))
    json += "null";
  else if (std::isinf(x))
    json += x < 0 ? "-1e999" : "1e999";
  else
    json += formatted("%.17g", x + 0.0);
}

// How the programs name standard input in their messages (the toolkit's
// quoted("-")): mazeSolve's maze stands where maze_solve reads it.
constexpr char standard_input[] = "standard input";

// maze_solve's message for a maze on standard input that it could not
// solve; none when it was solved. Memory running out is thrown.
std::optional<std::string> solve_refusal(const etudes::maze::SolveResult& result) {
  namespace maze = etudes::maze;
  if (result.status == maze::SolveStatus::out_of_memory) throw_out_of_memory();
  if (result.status == maze::SolveStatus::solved) return std::nullopt;
  return formatted(maze::solve_failure_format, standard_input, maze::describe_solve_failure(result.status));
}

}  // namespace

namespace {

// The numbers int_to_text's digit steps were handed, in call order, for
// the conversion under way in etudes_to_base_steps; none recorded when null.
// The hook is called at most 64 times a conversion (int_to_text.h).
struct DigitSteps {
  std::int64_t numbers[64];
  std::uint32_t count = 0;
};
DigitSteps* digit_steps = nullptr;

}  // namespace

// int_to_text's hook in this build: records the number each digit step is
// handed while etudes_to_base_steps asks for it, as to_base's counts them.
extern "C" void Increment_counter_int64(std::int64_t* number) {
  if (digit_steps != nullptr && digit_steps->count < std::size(digit_steps->numbers))
    digit_steps->numbers[digit_steps->count++] = *number;
}

extern "C" {

// to_base NUMBER BASE.
EMSCRIPTEN_KEEPALIVE Header* etudes_to_base(const char* number, std::uint32_t number_size, const char* base,
                                            std::uint32_t base_size) {
  return answer_to([&]() -> Outcome {
    etudes::convert::ToBaseOperands operands;
    std::string bad =
        etudes::convert::read_to_base_operands({number, number_size}, {base, base_size}, operands);
    if (!bad.empty()) return {error, std::move(bad)};
    const std::unique_ptr<char, decltype(&std::free)> text(
        etudes::convert::int64_to_text(operands.number, operands.base), &std::free);
    // The operands are checked and the hook leaves the number alone, so
    // only the allocation can fail.
    if (!text) throw_out_of_memory();
    return {answer, std::string(text.get()) + '\n'};
  });
}

// to_base --steps NUMBER BASE, and what each digit step's hook was handed.
// The reply's bytes are the count of steps S and the size T of the text
// (uint32 each), the S numbers (int64, 8-aligned), in call order, then
// the T bytes of the text that to_base --steps writes.
EMSCRIPTEN_KEEPALIVE Header* etudes_to_base_steps(const char* number, std::uint32_t number_size,
                                                  const char* base, std::uint32_t base_size) {
  return answer_to([&]() -> Reply {
    etudes::convert::ToBaseOperands operands;
    const std::string bad =
        etudes::convert::read_to_base_operands({number, number_size}, {base, base_size}, operands);
    if (!bad.empty()) return Reply(error, bad);
    DigitSteps steps;
    digit_steps = &steps;
    const std::unique_ptr<char, decltype(&std::free)> digits(
        etudes::convert::int64_to_text(operands.number, operands.base), &std::free);
    digit_steps = nullptr;
    if (!digits) throw_out_of_memory();  // as in etudes_to_base, only the allocation can fail
    const std::string text = std::string(digits.get()) + '\n' + std::to_string(steps.count) + '\n';
    const std::uint32_t sizes[2] = {steps.count, static_cast<std::uint32_t>(text.size())};
    const std::size_t numbers_size = sizeof(std::int64_t) * steps.count;
    Reply reply(answer, sizeof sizes + numbers_size + text.size());
    std::memcpy(reply.bytes(), sizes, sizeof sizes);
    std::memcpy(reply.bytes() + sizeof sizes, steps.numbers, numbers_size);
    std::memcpy(reply.bytes() + sizeof sizes + numbers_size, text.data(), text.size());
    return reply;
  });
}

namespace {

// Where printDeck writes while etudes_riffle_outcomes enumerates: each
// finished deck as a byte for the cut it came from and one for each card;
// nothing is written when null.
struct RiffleRecord {
  std::string outcomes;
  int cut = 0;
};
RiffleRecord* riffle_record = nullptr;

}  // namespace

// deck_shuffle's hook in this build: records each finished deck.
extern "C" void printDeck(CardDeck deck) {
  if (riffle_record == nullptr) return;
  riffle_record->outcomes.push_back(static_cast<char>(riffle_record->cut));
  riffle_record->outcomes.append(deck.cards, static_cast<std::size_t>(deck.size));
}

// Every outcome of one riffle shuffle of CARDS cards (1 to 12), numbered 1
// (the top card) to CARDS, as deck_shuffle's shuffle enumerates them: its
// cuts (for_each_cut, from the largest upper part down) and for each its
// interleavings (interleave), each with the cut it came from. The reply's
// bytes are the count of outcomes and CARDS (uint32 each), then for each
// outcome a byte for its cut (the cards in the upper part) and CARDS bytes,
// the cards from the top down. CARDS is read as shuffle_stats reads it,
// with a limit of 12 (4094 outcomes).
EMSCRIPTEN_KEEPALIVE Header* etudes_riffle_outcomes(const char* cards_text, std::uint32_t cards_size) {
  return answer_to([&]() -> Reply {
    int cards = 0;
    std::string bad = etudes::deck::stats::read_count("CARDS", {cards_text, cards_size}, 12, cards);
    if (!bad.empty()) return Reply(error, bad);
    CardDeck deck{};
    for (int i = 0; i < cards; ++i) deck.cards[i] = static_cast<char>(i + 1);
    deck.size = cards;
    CardDeck upper[DECK_CAPACITY], lower[DECK_CAPACITY];
    RiffleRecord record;
    // The record is printDeck's only while the enumeration runs, however it ends.
    struct Recording {
      explicit Recording(RiffleRecord& record) { riffle_record = &record; }
      ~Recording() { riffle_record = nullptr; }
      Recording(const Recording&) = delete;
      Recording& operator=(const Recording&) = delete;
    } recording(record);
    etudes::deck::for_each_cut(deck, upper, lower, [&record](const CardDeck& up, const CardDeck& down) {
      record.cut = up.size;
      interleave(up, down);
    });
    const std::uint32_t counts[2] = {static_cast<std::uint32_t>(record.outcomes.size() / (cards + 1u)),
                                     static_cast<std::uint32_t>(cards)};
    Reply reply(answer, sizeof counts + record.outcomes.size());
    std::memcpy(reply.bytes(), counts, sizeof counts);
    std::memcpy(reply.bytes() + sizeof counts, record.outcomes.data(), record.outcomes.size());
    return reply;
  });
}

// shuffle_stats --csv CARDS SHUFFLES.
EMSCRIPTEN_KEEPALIVE Header* etudes_shuffle_stats(const char* cards_text, std::uint32_t cards_size,
                                                  const char* shuffles_text, std::uint32_t shuffles_size) {
  return answer_to([&]() -> Outcome {
    namespace stats = etudes::deck::stats;
    int cards = 0, shuffles = 0;
    std::string bad = stats::read_count("CARDS", {cards_text, cards_size}, stats::max_cards, cards);
    if (bad.empty())
      bad = stats::read_count("SHUFFLES", {shuffles_text, shuffles_size}, stats::max_shuffles, shuffles);
    if (!bad.empty()) return {error, std::move(bad)};
    return {answer, stats::render(stats::closed_form_table(cards, shuffles), true)};
  });
}

// maze_generate --seed SEED --algorithm ALGORITHM ROWS COLS.
EMSCRIPTEN_KEEPALIVE Header* etudes_maze_generate(const char* seed_text, std::uint32_t seed_size,
                                                  const char* algorithm_text, std::uint32_t algorithm_size,
                                                  const char* rows_text, std::uint32_t rows_size,
                                                  const char* cols_text, std::uint32_t cols_size) {
  return answer_to([&]() -> Reply {
    namespace maze = etudes::maze;
    const std::string rows(rows_text, rows_size), cols(cols_text, cols_size);
    // The program's order: the algorithm, the seed, ROWS, COLS, the size.
    maze::CarveAlgorithm algorithm = maze::CarveAlgorithm::backtracker;
    std::uint64_t seed = 0;
    std::string bad = maze::read_carve_algorithm({algorithm_text, algorithm_size}, algorithm);
    if (bad.empty()) bad = maze::read_seed({seed_text, seed_size}, seed);
    if (!bad.empty()) return Reply(error, bad);
    const maze::ShapeReading reading = maze::read_maze_shape(rows, cols);
    if (reading.verdict != maze::ShapeVerdict::ok) return Reply(error, reading.message);
    const maze::MazeShape& shape = reading.shape;
    const std::uint64_t needed = shape.size + maze::carve_bytes(shape, algorithm);
    if (needed > memory_limit)
      return Reply(error, formatted(maze::out_of_memory_format, rows.c_str(), cols.c_str(),
                                    static_cast<std::uintmax_t>(needed)));
    // The lines go straight into the reply, which has the text's size.
    Reply text(answer, static_cast<std::size_t>(shape.size));
    char* at = text.bytes();
    auto copy_line = [&at](const char* line, std::size_t n) {
      std::memcpy(at, line, n);
      at += n;
      return true;
    };
    if (maze::carve_maze(shape, algorithm, seed, copy_line) != maze::CarveStatus::done) throw_out_of_memory();
    return text;
  });
}

// maze_solve, with the maze's text on standard input.
EMSCRIPTEN_KEEPALIVE Header* etudes_maze_solve(const char* text, std::uint32_t size) {
  return answer_to([&]() -> Reply {
    namespace maze = etudes::maze;
    const maze::TextShape shape = maze::measure_maze_text(text, size);
    if (shape.fault != maze::TextFault::none) return Reply(error, maze::load_failure(standard_input, shape));
    // Solved in the reply, a copy of the maze.
    Reply solved(answer, std::string_view(text, size));
    const maze::SolveResult result = maze::solve_maze(solved.bytes(), shape.rows, shape.cols);
    if (const auto refusal = solve_refusal(result)) return Reply(error, *refusal);
    return solved;
  });
}

// maze_solve's search of the maze on standard input, cell by cell: the
// reply's bytes are two uint32 counts, C cells and L layer starts, then the
// C cells (each its offset in the text) in the order the search reached
// them and the L starts, as the search's record has them (maze_solver.h's
// SearchLog). A maze that maze_solve refuses is refused with its message.
EMSCRIPTEN_KEEPALIVE Header* etudes_maze_search(const char* text, std::uint32_t size) {
  return answer_to([&]() -> Reply {
    namespace maze = etudes::maze;
    static_assert(sizeof(std::size_t) == sizeof(std::uint32_t));
    const maze::TextShape shape = maze::measure_maze_text(text, size);
    if (shape.fault != maze::TextFault::none) return Reply(error, maze::load_failure(standard_input, shape));
    // The search reaches spaces only, each once; a layer holds one at least.
    const std::size_t spaces = static_cast<std::size_t>(std::count(text, text + size, ' '));
    std::vector<std::size_t> cells(spaces), layers(spaces + 2);
    std::string solved(text, size);
    maze::SearchLog log{cells.data(), layers.data(), 0, 0};
    const maze::SolveResult result = maze::solve_maze_recording(solved.data(), shape.rows, shape.cols, log);
    if (const auto refusal = solve_refusal(result)) return Reply(error, *refusal);
    const std::uint32_t counts[2] = {static_cast<std::uint32_t>(log.cell_count),
                                     static_cast<std::uint32_t>(log.layer_count)};
    Reply reply(answer, sizeof counts + sizeof(std::uint32_t) * (log.cell_count + log.layer_count));
    char* at = reply.bytes();
    std::memcpy(at, counts, sizeof counts);
    std::memcpy(at += sizeof counts, cells.data(), sizeof(std::uint32_t) * log.cell_count);
    std::memcpy(at + sizeof(std::uint32_t) * log.cell_count, layers.data(),
                sizeof(std::uint32_t) * log.layer_count);
    return reply;
  });
}

// integrate [--tolerance TOLERANCE] NAME LOWER UPPER, without the tolerance
// when its address is 0. The reply's bytes are three numbers, 8-aligned:
// the value and the estimate (doubles: the value printed "%.17g", which is
// exact, and the estimate as printed, rounded up to three digits) and
// whether the tolerance was met (uint32, 1 or 0: integrate's exit status
// 0 or 3).
struct IntegrateAnswer {
  double value;
  double estimate;
  std::uint32_t met;
  std::uint32_t unused;
};
static_assert(sizeof(IntegrateAnswer) == 24);

EMSCRIPTEN_KEEPALIVE Header* etudes_integrate(const char* name, std::uint32_t name_size, const char* lower,
                                              std::uint32_t lower_size, const char* upper,
                                              std::uint32_t upper_size, const char* tolerance,
                                              std::uint32_t tolerance_size) {
  return answer_to([&]() -> Reply {
    namespace numeric = etudes::numeric;
    const std::string_view f(name, name_size), a(lower, lower_size), b(upper, upper_size);
    numeric::IntegrateOperands operand;
    const std::string bad = numeric::read_integrate_operands(
        tolerance != nullptr ? std::optional<std::string_view>({tolerance, tolerance_size}) : std::nullopt, f,
        a, b, operand);
    if (!bad.empty()) return Reply(error, bad);
    const numeric::Quadrature result = numeric::integrate(*operand.f, operand.lower, operand.upper);
    if (result.status != numeric::QuadratureStatus::ok)
      return Reply(error, numeric::quadrature_failure(result.status, f, a, b));
    char estimate[32];
    numeric::format_estimate(result.error, estimate);
    const std::optional<double> printed = etudes::toolkit::parse_real(estimate);
    const IntegrateAnswer numbers{result.value + 0.0,  // + 0.0: no -0, as integrate prints none
                                  printed.value_or(result.error),
                                  numeric::tolerance_met(result, operand.tolerance) ? 1u : 0u, 0};
    Reply reply(answer, sizeof numbers);
    std::memcpy(reply.bytes(), &numbers, sizeof numbers);
    return reply;
  });
}

// plot_function --data NAME LOWER UPPER N -: the N samples, x then y. The
// reply's bytes are N doubles x and then N doubles y, each pair a line of
// plot_function's data (which writes them "%.17g": exactly).
EMSCRIPTEN_KEEPALIVE Header* etudes_sample(const char* name, std::uint32_t name_size, const char* lower,
                                           std::uint32_t lower_size, const char* upper,
                                           std::uint32_t upper_size, const char* n, std::uint32_t n_size) {
  return answer_to([&]() -> Reply {
    namespace numeric = etudes::numeric;
    numeric::PlotOperands operand;
    const std::string bad = numeric::read_plot_operands({name, name_size}, {lower, lower_size},
                                                        {upper, upper_size}, {n, n_size}, operand);
    if (!bad.empty()) return Reply(error, bad);
    const std::uint64_t count = static_cast<std::uint64_t>(operand.n);
    if (2 * sizeof(double) * count > memory_limit) throw_out_of_memory();
    Reply reply(answer, static_cast<std::size_t>(2 * sizeof(double) * count));
    double* xs = reinterpret_cast<double*>(reply.bytes());
    double* ys = xs + count;
    numeric::sample_points(operand.function.function->f, operand.lower, operand.upper, operand.n,
                           [&](double x, double y) {
                             *xs++ = x;
                             *ys++ = y;
                             return true;
                           });
    return reply;
  });
}

// What plot_function's pictures show beside the samples of plot_function
// --data NAME LOWER UPPER N - (plot_marks.h), as JSON:
//   {"jumps": [{"at": X, "value": Y, "before": Y0, "after": Y1,
//               "firstAt": I, "firstAfter": J, "label": "(0, 0.5)"}, ...],
//    "jumpsLeftOut": false, "ticks": [{"at": X, "label": "-2π"}, ...],
//    "from": A, "to": B, "samplesPerPeriod": P, "notNumbers": K}
// each jump in the samples' order with the function's value there and its
// limits on the side of the samples before it and after it; the samples
// from index I up to J lie at the jump, so that a line through them breaks
// between I - 1 and J; a label for the picture's dot when there are at most
// three jumps, else "". jumpsLeftOut: more jumps than a picture marks (then
// none are listed). ticks: at multiples of pi, for the functions of period
// 2 pi. A and B: the x range a picture shows, LOWER and UPPER in
// increasing order (equal when there is none: equal or infinite limits).
// P: samples per period of a periodic function, 0 for the others; K: the
// samples that are not numbers. Operands and messages are sample's.
EMSCRIPTEN_KEEPALIVE Header* etudes_plot_marks(const char* name, std::uint32_t name_size, const char* lower,
                                               std::uint32_t lower_size, const char* upper,
                                               std::uint32_t upper_size, const char* n,
                                               std::uint32_t n_size) {
  return answer_to([&]() -> Outcome {
    namespace numeric = etudes::numeric;
    numeric::PlotOperands operand;
    const std::string bad = numeric::read_plot_operands({name, name_size}, {lower, lower_size},
                                                        {upper, upper_size}, {n, n_size}, operand);
    if (!bad.empty()) return {error, bad};
    const numeric::PlotMarks marks =
        numeric::plot_marks(*operand.function.function, operand.lower, operand.upper, operand.n);
    std::string json = "{\"jumps\": [";
    for (const numeric::JumpMark& jump : marks.jumps) {
      if (&jump != marks.jumps.data()) json += ", ";
      json += "{\"at\": ";
      append_json_number(json, jump.at);
      json += ", \"value\": ";
      append_json_number(json, jump.value);
      json += ", \"before\": ";
      append_json_number(json, jump.before);
      json += ", \"after\": ";
      append_json_number(json, jump.after);
      json +=
          formatted(", \"firstAt\": %ld, \"firstAfter\": %ld, \"label\": ", jump.first_at, jump.first_after);
      append_json_string(json, jump.label);
      json += "}";
    }
    json += marks.jumps_left_out ? "], \"jumpsLeftOut\": true, \"ticks\": ["
                                 : "], \"jumpsLeftOut\": false, \"ticks\": [";
    for (const numeric::Tick& tick : marks.ticks) {
      if (&tick != marks.ticks.data()) json += ", ";
      json += "{\"at\": ";
      append_json_number(json, tick.at);
      json += ", \"label\": ";
      append_json_string(json, tick.label);
      json += "}";
    }
    json += "], \"from\": ";
    append_json_number(json, marks.from);
    json += ", \"to\": ";
    append_json_number(json, marks.to);
    json += ", \"samplesPerPeriod\": ";
    append_json_number(json, marks.per_cycle);
    json += formatted(", \"notNumbers\": %ld}", marks.not_numbers);
    return {answer, std::move(json)};
  });
}

// PROGRAM --list, for PROGRAM plot_function or integrate: the functions in
// its order, as JSON, [{"name": NAME, "description": DESCRIPTION,
// "period": P}, ...], name and description as its lines give them, and P
// the period of the function's shape in that program (2 pi for sine; 0 for
// a function that does not repeat).
EMSCRIPTEN_KEEPALIVE Header* etudes_functions(const char* program, std::uint32_t program_size) {
  return answer_to([&]() -> Outcome {
    namespace numeric = etudes::numeric;
    const std::string_view which(program, program_size);
    numeric::Dialect dialect;
    if (which == "plot_function")
      dialect = numeric::Dialect::plot_functions;
    else if (which == "integrate")
      dialect = numeric::Dialect::sample_functions;
    else
      return {error, "no such program with a list of functions: '" + std::string(which) +
                         "' (plot_function or integrate)"};
    // Each line of the list: the name, spaces, the description.
    const std::string list = numeric::function_list(dialect);
    std::string json = "[";
    for (std::size_t at = 0; at < list.size();) {
      const std::size_t end = list.find('\n', at);
      const std::string_view line(list.data() + at, end - at);
      const std::size_t name_end = line.find(' ');
      const std::string_view name = line.substr(0, name_end);
      const std::string_view description = line.substr(line.find_first_not_of(' ', name_end));
      if (json.size() > 1) json += ", ";
      json += "{\"name\": ";
      append_json_string(json, name);
      json += ", \"description\": ";
      append_json_string(json, description);
      json += ", \"period\": ";
      append_json_number(json, numeric::find_function(name, dialect).function->cycle);
      json += "}";
      at = end + 1;
    }
    json += "]";
    return {answer, std::move(json)};
  });
}

// Releases a reply of any entry point.
EMSCRIPTEN_KEEPALIVE void etudes_release(Header* reply) {
  if (reply != out_of_memory) std::free(reply);
}

}  // extern "C"
