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
//   offset 0: uint32 status   0: the text is the answer, byte for byte what
//                             the program writes to standard output;
//                             1: the text is the error message, the
//                             program's one line without its name and its
//                             newline ("base must be a whole number from 2 to
//                             36: '37'"), or "out of memory"
//   offset 4: uint32 size     the bytes of the text
//   offset 8: the text, `size` bytes and a terminating zero
//
// A failed allocation anywhere inside a call unwinds it (std::bad_alloc),
// releasing everything the call took, and the reply is the static one whose
// text is "out of memory"; the engine stays usable.
//
// Still to come, once the programs' cores are their own files: mazeGenerate
// and mazeSolve (maze_generate and maze_solve, with the maze sizes and
// offsets as fixed-width types inside; mazeSolve's operand is the maze's
// text), integrate and sample (integrate's quadrature and plot_function's
// samples over their one function table) and functions (that table's names
// and descriptions). Each becomes one entry point below, with the same
// convention; a reply's bytes start 8-aligned, so sample's can be its x and
// y doubles, for etudes.js to view as Float64Arrays.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "int_to_text_core.h"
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

// What a call gives: its status and its text.
struct Outcome {
  Status status;
  std::string text;
};

Header* reply(const Outcome& outcome) {
  auto* r = static_cast<Header*>(std::malloc(sizeof(Header) + outcome.text.size() + 1));
  if (!r) return out_of_memory;
  r->status = outcome.status;
  r->size = static_cast<std::uint32_t>(outcome.text.size());
  std::memcpy(text_of(r), outcome.text.data(), outcome.text.size());
  text_of(r)[outcome.text.size()] = '\0';
  return r;
}

// Runs a call and replies to it; out of memory anywhere inside, the call's
// objects are released on the way out and the reply says so.
template <class Call>
Header* answer_to(Call call) noexcept {
  try {
    return reply(call());
  } catch (const std::bad_alloc&) {
    return out_of_memory;
  }
}

}  // namespace

// int_to_text's hook in this build: no call counts the digit steps yet.
extern "C" void Increment_counter_int64(std::int64_t*) {}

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
    if (!text) throw std::bad_alloc();
    return {answer, std::string(text.get()) + '\n'};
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

// Releases a reply of any entry point.
EMSCRIPTEN_KEEPALIVE void etudes_release(Header* reply) {
  if (reply != out_of_memory) std::free(reply);
}

}  // extern "C"
