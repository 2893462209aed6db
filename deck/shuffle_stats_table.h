// shuffle_stats' operands and its table as text (internal; not installed):
// shared by the program and the WebAssembly engine, so that both read the
// same texts, word a bad one alike and print the same bytes.
#ifndef ETUDES_DECK_SHUFFLE_STATS_TABLE_H
#define ETUDES_DECK_SHUFFLE_STATS_TABLE_H

#include <string>
#include <string_view>
#include <vector>

#include "shuffle_stats_model.h"

namespace etudes::deck::stats {

// Reads CARDS or SHUFFLES (`name`): decimal digits only, from 1 to `limit`.
// Returns the empty text and sets `count`, or returns the one-line message
// naming the operand and the limit, without the program's name:
// "CARDS '2001': beyond the limit of 2000".
std::string read_count(const char* name, std::string_view text, int limit, int& count);

// The table: right-aligned columns two blanks apart under a header line, or
// comma-separated values.
std::string render(const std::vector<Row>& rows, bool csv);

}  // namespace etudes::deck::stats

#endif
