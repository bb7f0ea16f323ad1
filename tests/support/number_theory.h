// For tests: the number theory of 1/d in a radix, worked out without long
// division. With d = d1 * d2, where d1 has only primes of the radix and d2
// none, the pre-period is the least k with d1 dividing radix^k, and the
// period is the multiplicative order of the radix modulo d2 (none for d2 = 1).
#pragma once

#include <algorithm>
#include <numeric>
#include <vector>

namespace support {

/// The distinct prime factors of `value` (>= 1), smallest first.
inline std::vector<int> primeFactors(int value) {
  std::vector<int> primes;
  for (int p = 2; p * p <= value; ++p) {
    if (value % p != 0) continue;
    primes.push_back(p);
    while (value % p == 0) value /= p;
  }
  if (value > 1) primes.push_back(value);
  return primes;
}

/// How often `prime` divides `value` (>= 1).
inline int multiplicity(int value, int prime) {
  int count = 0;
  for (; value % prime == 0; value /= prime) ++count;
  return count;
}

/// The digits of 1/d before its period, or before its end when it
/// terminates: for each prime of the radix, as many digits as it takes the
/// radix's powers of that prime to cover d's.
inline int preperiodDigits(int d, int radix) {
  int digits = 0;
  for (int p : primeFactors(radix)) {
    const int inRadix = multiplicity(radix, p);
    digits = std::max(digits, (multiplicity(d, p) + inRadix - 1) / inRadix);
  }
  return digits;
}

/// d without the primes it shares with the radix (1 when 1/d terminates).
inline int coprimePart(int d, int radix) {
  for (int shared = std::gcd(d, radix); shared > 1; shared = std::gcd(d, radix)) d /= shared;
  return d;
}

/// The smallest k >= 1 with radix^k = 1 modulo m (m > 1, coprime to radix).
inline int multiplicativeOrder(int radix, int m) {
  int power = radix % m;
  int k = 1;
  for (; power != 1; ++k) power = power * radix % m;
  return k;
}

}  // namespace support
