// The big integers of shuffle_stats' exact arithmetic (internal; not
// installed): one interface, in GMP's terms, over two implementations.
//
//   GMP (the default): the native build. Its subquadratic multiplication
//   pays on the numbers of tens of thousands of bits that the sums multiply.
//   Boost.Multiprecision's cpp_int (ETUDES_BIG_INTEGER_CPP_INT): header-only,
//   for the WebAssembly build, where Debian has no GMP, and for a native test
//   build that checks that both give the same bytes.
//
// Every function writes its result to its first argument, which may be one
// of the operands. Divisions are of non-negative numbers by positive ones.
#ifndef ETUDES_DECK_BIG_INTEGER_H
#define ETUDES_DECK_BIG_INTEGER_H

#include <cstdint>
#include <string>

#ifdef ETUDES_BIG_INTEGER_CPP_INT
#include <boost/config.hpp>
#ifdef ETUDES_BIG_INTEGER_32_BIT_LIMBS
// For wasm32, which multiplies 64-bit integers but has no 64 x 64 -> 128-bit
// product: with 64-bit limbs (Boost's choice wherever the compiler has
// __int128) every limb product is a call to compiler-rt's __multi3 and
// every limb division one to __udivti3; 32-bit limbs keep each in one
// instruction. The table of 2000 cards and 64 shuffles takes a third of
// the time in Chromium.
#undef BOOST_HAS_INT128
#endif
#include <algorithm>
#include <boost/multiprecision/cpp_int.hpp>
#include <cmath>
#include <new>
#else
#include <gmp.h>

#include <cstdlib>
#include <new>
#endif

namespace etudes::deck::big {

#ifdef ETUDES_BIG_INTEGER_CPP_INT

class Integer {
 public:
  Integer() = default;
  explicit Integer(std::uint64_t x) : value_(x) {}

  boost::multiprecision::cpp_int& get() { return value_; }
  const boost::multiprecision::cpp_int& get() const { return value_; }

 private:
  boost::multiprecision::cpp_int value_;
};

inline void set(Integer& r, const Integer& x) { r.get() = x.get(); }
inline void set(Integer& r, std::uint64_t x) { r.get() = x; }
inline void add(Integer& r, const Integer& a, const Integer& b) {
  boost::multiprecision::add(r.get(), a.get(), b.get());
}
inline void add(Integer& r, const Integer& a, std::uint64_t b) { r.get() = a.get() + b; }
inline void sub(Integer& r, const Integer& a, const Integer& b) {
  boost::multiprecision::subtract(r.get(), a.get(), b.get());
}
inline void sub(Integer& r, const Integer& a, std::uint64_t b) { r.get() = a.get() - b; }
inline void mul(Integer& r, const Integer& a, const Integer& b) {
  boost::multiprecision::multiply(r.get(), a.get(), b.get());
}
inline void mul(Integer& r, const Integer& a, std::uint64_t b) { r.get() = a.get() * b; }
inline void addmul(Integer& r, const Integer& a, const Integer& b) { r.get() += a.get() * b.get(); }
inline void addmul(Integer& r, const Integer& a, std::uint64_t b) { r.get() += a.get() * b; }
inline void submul(Integer& r, const Integer& a, const Integer& b) { r.get() -= a.get() * b.get(); }

// r = a x + b y for a, b >= 0 and x, y < 2^15; r may be a, not b. One pass
// over the limbs, where cpp_int's own operations take three (a x in place,
// b y into a temporary, the sum) and an allocation: this is the step of
// the Eulerian numbers, which take most of shuffle_stats' time, and it
// makes them half as long again as fast in Chromium. The bound on x and y
// keeps a x + b y + carry within a double limb.
inline void combine(Integer& r, const Integer& a, std::uint32_t x, const Integer& b, std::uint32_t y) {
  using boost::multiprecision::double_limb_type;
  using boost::multiprecision::limb_type;
  constexpr unsigned limb_bits = sizeof(limb_type) * 8;
  auto& out = r.get().backend();
  const auto& first = a.get().backend();
  const auto& second = b.get().backend();
  const unsigned first_size = first.size(), second_size = second.size();
  const unsigned size = std::max(first_size, second_size);
  out.resize(size + 1, size + 1);  // may move the limbs of a, when r is a
  limb_type* const to = out.limbs();
  const limb_type* const p = first.limbs();
  const limb_type* const q = second.limbs();
  double_limb_type carry = 0;
  unsigned i = 0;
  for (; i < std::min(first_size, second_size); ++i) {
    carry += static_cast<double_limb_type>(p[i]) * x + static_cast<double_limb_type>(q[i]) * y;
    to[i] = static_cast<limb_type>(carry);
    carry >>= limb_bits;
  }
  for (; i < first_size; ++i) {
    carry += static_cast<double_limb_type>(p[i]) * x;
    to[i] = static_cast<limb_type>(carry);
    carry >>= limb_bits;
  }
  for (; i < second_size; ++i) {
    carry += static_cast<double_limb_type>(q[i]) * y;
    to[i] = static_cast<limb_type>(carry);
    carry >>= limb_bits;
  }
  to[size] = static_cast<limb_type>(carry);
  out.sign(false);
  out.normalize();
}
inline void mul_2exp(Integer& r, const Integer& a, std::uint64_t bits) { r.get() = a.get() << bits; }
inline void abs(Integer& r, const Integer& a) { r.get() = boost::multiprecision::abs(a.get()); }

// r = 2^bit: sets one bit of a number that is zero.
inline void setbit(Integer& r, std::uint64_t bit) {
  boost::multiprecision::bit_set(r.get(), static_cast<unsigned>(bit));
}

inline void fdiv_q(Integer& q, const Integer& a, const Integer& d) { q.get() = a.get() / d.get(); }
inline void fdiv_qr(Integer& q, Integer& rem, const Integer& a, const Integer& d) {
  boost::multiprecision::cpp_int quotient;
  boost::multiprecision::divide_qr(a.get(), d.get(), quotient, rem.get());
  q.get().swap(quotient);
}
// q = a / d; returns the remainder.
inline std::uint64_t fdiv_q(Integer& q, const Integer& a, std::uint64_t d) {
  const auto rem = static_cast<std::uint64_t>(a.get() % d);
  q.get() = a.get() / d;
  return rem;
}
inline void divexact(Integer& q, const Integer& a, const Integer& d) { q.get() = a.get() / d.get(); }

inline int cmp(const Integer& a, const Integer& b) { return a.get().compare(b.get()); }
inline int cmp(const Integer& a, std::uint64_t b) { return a.get().compare(b); }
inline int sign(const Integer& a) { return a.get().sign(); }
inline bool odd(const Integer& a) { return boost::multiprecision::bit_test(a.get(), 0); }
// The low 64 bits of a >= 0.
inline std::uint64_t low_bits(const Integer& a) { return static_cast<std::uint64_t>(a.get() & UINT64_MAX); }

// a > 0 as d * 2^exp with 0.5 <= d < 1, d truncated to a double (as
// mpz_get_d_2exp).
inline double mantissa_and_exponent(long* exp, const Integer& a) {
  const auto bits = static_cast<long>(boost::multiprecision::msb(a.get())) + 1;
  const long shift = std::max(bits - 53, 0L);
  const auto top = static_cast<std::uint64_t>(a.get() >> static_cast<unsigned>(shift));
  *exp = bits;
  return std::ldexp(static_cast<double>(top), static_cast<int>(shift - bits));
}

inline std::string decimal(const Integer& a) { return a.get().str(); }

inline void pow(Integer& r, std::uint64_t base, std::uint64_t e) {
  r.get() = boost::multiprecision::pow(boost::multiprecision::cpp_int(base), static_cast<unsigned>(e));
}

// Calls `handler`, which must not return, when an allocation fails: one of
// the numbers', or any other of operator new.
inline void on_allocation_failure(void (*handler)()) { std::set_new_handler(handler); }

#else  // GMP

static_assert(sizeof(unsigned long) == sizeof(std::uint64_t), "GMP's unsigned long must hold 64 bits");

// A GMP integer that frees itself.
class Integer {
 public:
  Integer() { mpz_init(value_); }
  explicit Integer(std::uint64_t x) { mpz_init_set_ui(value_, x); }
  Integer(const Integer& other) { mpz_init_set(value_, other.value_); }
  Integer(Integer&& other) noexcept {
    mpz_init(value_);  // allocates nothing
    mpz_swap(value_, other.value_);
  }
  Integer& operator=(const Integer& other) {
    mpz_set(value_, other.value_);
    return *this;
  }
  Integer& operator=(Integer&& other) noexcept {
    mpz_swap(value_, other.value_);
    return *this;
  }
  ~Integer() { mpz_clear(value_); }

  mpz_ptr get() { return value_; }
  mpz_srcptr get() const { return value_; }

 private:
  mpz_t value_;
};

inline void set(Integer& r, const Integer& x) { mpz_set(r.get(), x.get()); }
inline void set(Integer& r, std::uint64_t x) { mpz_set_ui(r.get(), x); }
inline void add(Integer& r, const Integer& a, const Integer& b) { mpz_add(r.get(), a.get(), b.get()); }
inline void add(Integer& r, const Integer& a, std::uint64_t b) { mpz_add_ui(r.get(), a.get(), b); }
inline void sub(Integer& r, const Integer& a, const Integer& b) { mpz_sub(r.get(), a.get(), b.get()); }
inline void sub(Integer& r, const Integer& a, std::uint64_t b) { mpz_sub_ui(r.get(), a.get(), b); }
inline void mul(Integer& r, const Integer& a, const Integer& b) { mpz_mul(r.get(), a.get(), b.get()); }
inline void mul(Integer& r, const Integer& a, std::uint64_t b) { mpz_mul_ui(r.get(), a.get(), b); }
inline void addmul(Integer& r, const Integer& a, const Integer& b) { mpz_addmul(r.get(), a.get(), b.get()); }
inline void addmul(Integer& r, const Integer& a, std::uint64_t b) { mpz_addmul_ui(r.get(), a.get(), b); }
inline void submul(Integer& r, const Integer& a, const Integer& b) { mpz_submul(r.get(), a.get(), b.get()); }
// r = a x + b y for a, b >= 0 and x, y < 2^15; r may be a, not b.
inline void combine(Integer& r, const Integer& a, std::uint32_t x, const Integer& b, std::uint32_t y) {
  mpz_mul_ui(r.get(), a.get(), x);
  mpz_addmul_ui(r.get(), b.get(), y);
}
inline void mul_2exp(Integer& r, const Integer& a, std::uint64_t bits) {
  mpz_mul_2exp(r.get(), a.get(), bits);
}
inline void abs(Integer& r, const Integer& a) { mpz_abs(r.get(), a.get()); }

// r = 2^bit: sets one bit of a number that is zero.
inline void setbit(Integer& r, std::uint64_t bit) { mpz_setbit(r.get(), bit); }

inline void fdiv_q(Integer& q, const Integer& a, const Integer& d) { mpz_fdiv_q(q.get(), a.get(), d.get()); }
inline void fdiv_qr(Integer& q, Integer& rem, const Integer& a, const Integer& d) {
  mpz_fdiv_qr(q.get(), rem.get(), a.get(), d.get());
}
// q = a / d; returns the remainder.
inline std::uint64_t fdiv_q(Integer& q, const Integer& a, std::uint64_t d) {
  return mpz_fdiv_q_ui(q.get(), a.get(), d);
}
inline void divexact(Integer& q, const Integer& a, const Integer& d) {
  mpz_divexact(q.get(), a.get(), d.get());
}

inline int cmp(const Integer& a, const Integer& b) { return mpz_cmp(a.get(), b.get()); }
inline int cmp(const Integer& a, std::uint64_t b) { return mpz_cmp_ui(a.get(), b); }
inline int sign(const Integer& a) { return mpz_sgn(a.get()); }
inline bool odd(const Integer& a) { return mpz_odd_p(a.get()); }
// The low 64 bits of a >= 0.
inline std::uint64_t low_bits(const Integer& a) { return mpz_get_ui(a.get()); }

// a > 0 as d * 2^exp with 0.5 <= d < 1, d truncated to a double.
inline double mantissa_and_exponent(long* exp, const Integer& a) { return mpz_get_d_2exp(exp, a.get()); }

inline std::string decimal(const Integer& a) {
  std::string s(mpz_sizeinbase(a.get(), 10) + 2, '\0');
  mpz_get_str(s.data(), 10, a.get());
  s.resize(std::char_traits<char>::length(s.c_str()));  // sizeinbase may count one digit too many
  return s;
}

inline void pow(Integer& r, std::uint64_t base, std::uint64_t e) { mpz_ui_pow_ui(r.get(), base, e); }

namespace detail {

// GMP has no way back from a failed allocation: its allocation functions
// must not return null.
inline void (*allocation_failed)() = nullptr;

inline void* allocate(std::size_t size) {
  void* block = std::malloc(size);
  if (!block) allocation_failed();
  return block;
}

inline void* reallocate(void* block, std::size_t, std::size_t size) {
  void* moved = std::realloc(block, size);
  if (!moved) allocation_failed();
  return moved;
}

inline void release(void* block, std::size_t) { std::free(block); }

}  // namespace detail

// Calls `handler`, which must not return, when an allocation fails: one of
// GMP's, or any of operator new.
inline void on_allocation_failure(void (*handler)()) {
  detail::allocation_failed = handler;
  mp_set_memory_functions(detail::allocate, detail::reallocate, detail::release);
  std::set_new_handler(handler);
}

#endif

// r = first (first + 1) ... (first + count - 1), count >= 1, as a balanced
// tree of products, so that the large multiplications are of equal sizes.
inline void rising_product(Integer& r, const Integer& first, std::uint64_t count) {
  if (count <= 16) {
    set(r, first);
    Integer factor;
    for (std::uint64_t i = 1; i < count; ++i) {
      add(factor, first, i);
      mul(r, r, factor);
    }
    return;
  }
  const std::uint64_t half = count / 2;
  Integer upper_first, upper;
  rising_product(r, first, half);
  add(upper_first, first, half);
  rising_product(upper, upper_first, count - half);
  mul(r, r, upper);
}

// r = n!
inline void factorial(Integer& r, std::uint64_t n) {
#ifdef ETUDES_BIG_INTEGER_CPP_INT
  if (n < 2)
    set(r, 1);
  else
    rising_product(r, Integer(1), n);
#else
  mpz_fac_ui(r.get(), n);
#endif
}

// r = C(n, k).
inline void binomial(Integer& r, std::uint64_t n, std::uint64_t k) {
#ifdef ETUDES_BIG_INTEGER_CPP_INT
  if (k > n) {
    set(r, 0);
    return;
  }
  if (k == 0) {
    set(r, 1);
    return;
  }
  Integer k_factorial;
  factorial(k_factorial, k);
  rising_product(r, Integer(n - k + 1), k);
  divexact(r, r, k_factorial);
#else
  mpz_bin_uiui(r.get(), n, k);
#endif
}

}  // namespace etudes::deck::big

#endif
