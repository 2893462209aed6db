// long_int_to_string against std::to_chars plus the malloc and copy that
// give the caller a text of its own, on random 64-bit values in base 10 and
// base 2. One iteration is one conversion.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "int_to_text.h"

namespace {

constexpr std::size_t count = 4096;  // a power of two: the index wraps with a mask

const std::vector<long>& values() {
  static const std::vector<long> v = [] {
    std::mt19937_64 random(42);
    std::vector<long> out(count);
    for (long& x : out) x = static_cast<long>(random());
    return out;
  }();
  return v;
}

void long_int_to_string_bench(benchmark::State& state) {
  const int base = static_cast<int>(state.range(0));
  const std::vector<long>& v = values();
  std::size_t i = 0;
  for (auto _ : state) {
    char* text = long_int_to_string(v[i++ & (count - 1)], base);
    benchmark::DoNotOptimize(text);
    std::free(text);
  }
}

void to_chars_malloc_copy(benchmark::State& state) {
  const int base = static_cast<int>(state.range(0));
  const std::vector<long>& v = values();
  std::size_t i = 0;
  for (auto _ : state) {
    char buffer[65];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v[i++ & (count - 1)], base);
    benchmark::DoNotOptimize(ec);
    const auto length = static_cast<std::size_t>(end - buffer);
    auto* text = static_cast<char*>(std::malloc(length + 1));
    if (text) {
      std::memcpy(text, buffer, length);
      text[length] = '\0';
    }
    benchmark::DoNotOptimize(text);
    std::free(text);
  }
}

}  // namespace

BENCHMARK(long_int_to_string_bench)->Arg(10)->Arg(2);
BENCHMARK(to_chars_malloc_copy)->Arg(10)->Arg(2);

BENCHMARK_MAIN();
