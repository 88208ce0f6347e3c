/*
 * Computes medians by partial selection: each function works on its own copy of the values and
 * uses nth_element to place the middle value, without sorting the whole list.
 */
#include "audio/statistics.h"

#include <algorithm>

namespace knt {

double medianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  const size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + long(mid), values.end());
  const double upper = values[mid];
  if (values.size() % 2 == 1) return upper;
  // For an even count, nth_element leaves every value before mid no greater than values[mid], so
  // their maximum is the lower middle value; for {4,1,3,2}, mid is 2, upper is 3, the lower half's
  // maximum is 2, and the result is 2.5.
  return (*std::max_element(values.begin(), values.begin() + long(mid)) + upper) / 2;
}

double medianOf(const std::vector<float>& values) { return medianOf(std::vector<double>(values.begin(), values.end())); }

float upperMedianOf(std::vector<float> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
  return values[values.size() / 2];
}

}  // namespace knt
