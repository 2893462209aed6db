#!/usr/bin/env python3
"""The speed anchor of shuffle_stats: the same table, computed the
straightforward exact way in Python 3.

    python3 bench/shuffle_stats.py CARDS SHUFFLES

After k riffle shuffles of n cards, an order with r rising sequences has
probability C(2^k + n - r, n) / 2^(nk), and A(n, r - 1) orders (an Eulerian
number, by its recurrence) have r of them. Every probability is a Fraction;
the figures are rounded to their decimal texts only when printed, half to
even, as shuffle_stats prints them, so the two outputs can be compared byte
for byte.
"""
import math
import sys
from fractions import Fraction


def eulerian_row(n):
    """A(n, 0) .. A(n, n - 1) by A(i, m) = (m + 1) A(i-1, m) + (i - m) A(i-1, m-1)."""
    row = [1]
    for i in range(2, n + 1):
        row = [(m + 1) * (row[m] if m < len(row) else 0) + (i - m) * (row[m - 1] if m > 0 else 0)
               for m in range(i)]
    return row


def round_half_even(num, den):
    q, rem = divmod(num, den)
    if 2 * rem > den or (2 * rem == den and q % 2 == 1):
        q += 1
    return q


def fixed6(x):
    q = round_half_even(x.numerator * 10**6, x.denominator)
    return "%d.%06d" % divmod(q, 10**6)


def scientific6(x):
    """x > 0 as C's "%.6e" writes it, rounded from the exact value."""
    e = math.floor(math.log10(x.numerator) - math.log10(x.denominator))
    while True:
        scaled = x * Fraction(10) ** (6 - e)
        if scaled >= 10**7:
            e += 1
        elif scaled < 10**6:
            e -= 1
        else:
            break
    q = round_half_even(scaled.numerator, scaled.denominator)
    if q == 10**7:
        q, e = 10**6, e + 1
    return "%d.%06de%s%02d" % (q // 10**6, q % 10**6, "-" if e < 0 else "+", abs(e))


def table(n, shuffles):
    eulerian = eulerian_row(n)
    factorial = math.factorial(n)
    uniform = Fraction(1, factorial)
    rows = []
    for k in range(1, shuffles + 1):
        p = [Fraction(math.comb(2**k + n - r, n), 2**(n * k)) for r in range(1, n + 1)]
        orders = sum(a for a, pr in zip(eulerian, p) if pr > 0)
        variation = sum(a * abs(pr - uniform) for a, pr in zip(eulerian, p)) / 2
        separation = 1 - factorial * min(p)
        rows.append([str(k), str(orders), scientific6(p[0]), fixed6(variation), fixed6(separation)])
    return rows


def main():
    n, shuffles = int(sys.argv[1]), int(sys.argv[2])
    lines = [["shuffles", "orders", "identity", "variation", "separation"]] + table(n, shuffles)
    widths = [max(len(line[i]) for line in lines) for i in range(5)]
    for line in lines:
        print("  ".join(text.rjust(w) for text, w in zip(line, widths)))


if __name__ == "__main__":
    if hasattr(sys, "set_int_max_str_digits"):
        sys.set_int_max_str_digits(0)  # 2000! has 5736 digits
    main()
