// The random numbers of maze_generate, fully specified so that a seed gives
// the same maze on every machine and with every compiler and standard
// library: xoshiro256** (Blackman and Vigna), its state filled from the seed
// by SplitMix64, and draws below a bound by Lemire's multiply-and-shift
// with rejection, which is exactly uniform. Internal to the maze programs.
#ifndef ETUDES_MAZE_RANDOM_H
#define ETUDES_MAZE_RANDOM_H

#include <stdint.h>

namespace etudes::maze {

class Random {
 public:
  // State from the seed: four successive SplitMix64 outputs.
  explicit Random(uint64_t seed) {
    for (uint64_t& word : state_) word = splitmix64(seed);
  }

  // The state as it stands: for a test against published outputs.
  static Random from_state(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
    Random r(0);
    r.state_[0] = a;
    r.state_[1] = b;
    r.state_[2] = c;
    r.state_[3] = d;
    return r;
  }

  // The next 64 random bits.
  uint64_t next() {
    const uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
  }

  // A whole number drawn uniformly from 0 to n - 1, for n >= 1: the high
  // half of the 128-bit product of 64 random bits and n, drawing again
  // while the low half falls among the 2^64 mod n values that would
  // favour some results.
  [[gnu::always_inline]] uint64_t below(uint64_t n) {
    Wide m = static_cast<Wide>(next()) * n;
    uint64_t low = static_cast<uint64_t>(m);
    if (low < n) {
      const uint64_t threshold = (0 - n) % n;  // 2^64 mod n
      while (low < threshold) {
        m = static_cast<Wide>(next()) * n;
        low = static_cast<uint64_t>(m);
      }
    }
    return static_cast<uint64_t>(m >> 64);
  }

  static uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }

 private:
  __extension__ typedef unsigned __int128 Wide;

  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  uint64_t state_[4];
};

}  // namespace etudes::maze

#endif
