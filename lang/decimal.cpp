#include "lang/decimal.h"

#include <cstdint>

namespace knt {

namespace {

// 10^n for n in 0..22, all exact as doubles.
double powerOfTen(int n) {
  static const double POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  double p = 1.0;
  while (n > 22) {
    p *= 1e22;
    n -= 22;
  }
  return p * POWERS[n];
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const char* readDecimal(const char* first, const char* last, double& value) {
  value = 0.0;
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;

  // Up to 19 significant digits are kept exactly in an integer; later integer digits only
  // scale the number, later decimals are dropped.
  uint64_t mantissa = 0;
  int significant = 0, scale = 0;
  bool anyDigit = false;
  auto take = [&](char c, bool decimal) {
    anyDigit = true;
    if (significant < 19) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
      if (mantissa != 0) ++significant;
      if (decimal) ++scale;
    } else if (!decimal) {
      --scale;
    }
  };
  for (; p != last && isDigit(*p); ++p) take(*p, false);
  if (p != last && *p == '.') {
    const char* dot = p++;
    const bool digitsBefore = anyDigit;
    for (; p != last && isDigit(*p); ++p) take(*p, true);
    if (!anyDigit && !digitsBefore) p = dot;
  }
  if (!anyDigit) return first;

  // Integer and power of ten are exact below 2^53 and 10^22, so one IEEE operation rounds
  // the result correctly.
  const double m = static_cast<double>(mantissa);
  const double v = scale >= 0 ? m / powerOfTen(scale) : m * powerOfTen(-scale);
  value = negative ? -v : v;
  return p;
}

}  // namespace knt
