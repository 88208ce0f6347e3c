// Reading plain decimal numbers ("12", "-0.5", ".25", "2.") with "." as the decimal point,
// whatever locale the host process runs in. No exponent, no leading "+".
#pragma once

namespace knt {

// Reads a decimal number from the start of [first, last). Returns the end of what was read,
// or `first` (with value 0) when no digit was found. The value is correctly rounded for
// numbers of up to 15 significant digits with up to 22 decimals, and within one unit in the
// last place beyond.
const char* readDecimal(const char* first, const char* last, double& value);

}  // namespace knt
