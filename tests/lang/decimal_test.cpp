/*
 * Checks readDecimal, which reads a decimal number from a byte range into a double and returns the
 * end of what it read. Accepted texts must use the expected number of bytes and give an exactly
 * equal double. Texts with no leading number must return the start pointer and set the value to 0.
 */
#include "lang/decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace knt {
namespace {

TEST(Decimal, ReadsPlainDecimalsExactly) {
  // No exponent is read: "1e5" stops after its first byte and gives 1.
  const struct { const char* text; size_t length; double value; } cases[] = {
      {"12", 2, 12},         {"-0.5", 4, -0.5},    {".25", 3, 0.25},       {"2.", 2, 2},
      {"1.5x", 3, 1.5},      {"0.1", 3, 0.1},      {"0.12", 4, 0.12},      {"1000000", 7, 1e6},
      {"007.50", 6, 7.5},    {"0.0625", 6, 0.0625}, {"123456789.123", 13, 123456789.123},
      {"99999999999999999999999", 23, 1e23},      {"1e5", 1, 1},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    double v = -1;
    const char* end = readDecimal(text.data(), text.data() + text.size(), v);
    EXPECT_EQ(static_cast<size_t>(end - text.data()), c.length) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(Decimal, RefusesTextWithoutDigits) {
  for (const char* text : {"", ".", "-", "-.", "+1", "x1", " 1"}) {
    const std::string s = text;
    double v = -1;
    EXPECT_EQ(readDecimal(s.data(), s.data() + s.size(), v), s.data()) << '"' << text << '"';
    EXPECT_EQ(v, 0.0);
  }
}

}  // namespace
}  // namespace knt
