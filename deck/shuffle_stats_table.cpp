#include "shuffle_stats_table.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "operands.h"

namespace etudes::deck::stats {

namespace toolkit = etudes::toolkit;

std::string read_count(const char* name, std::string_view text, int limit, int& count) {
  std::uint64_t value = 0;
  const toolkit::Digits read = toolkit::parse_digits(text, static_cast<std::uint64_t>(limit), value);
  const std::string named = std::string(name) + " '" + std::string(text) + "': ";
  if (read == toolkit::Digits::not_digits || value == 0)
    return named + "not a positive whole number (1 to " + std::to_string(limit) + ")";
  if (read == toolkit::Digits::beyond_limit) return named + "beyond the limit of " + std::to_string(limit);
  count = static_cast<int>(value);
  return {};
}

std::string render(const std::vector<Row>& rows, bool csv) {
  const char* const header[] = {"shuffles", "orders", "identity", "variation", "separation"};
  std::vector<std::vector<std::string>> lines;
  lines.push_back(std::vector<std::string>(std::begin(header), std::end(header)));
  for (const Row& row : rows)
    lines.push_back({std::to_string(row.shuffles), row.orders, row.identity, row.variation, row.separation});
  std::size_t width[5] = {};
  for (const auto& line : lines)
    for (std::size_t i = 0; i < 5; ++i) width[i] = std::max(width[i], line[i].size());
  std::string text;
  for (const auto& line : lines) {
    for (std::size_t i = 0; i < 5; ++i) {
      if (i > 0) text += csv ? "," : "  ";
      if (!csv) text.append(width[i] - line[i].size(), ' ');
      text += line[i];
    }
    text += '\n';
  }
  return text;
}

}  // namespace etudes::deck::stats
