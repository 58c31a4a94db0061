// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace mk {

// The shortest decimal text of a finite double that reads back to the same double, fixed or
// scientific, whichever is shorter (fixed on a tie): "0.1", "100", "1e+16", "-2.5e-07".
std::string shortestRealText(double d);

// The same text built from printf and strtod alone, for standard libraries without a
// floating-point to_chars (the browser's); shortestRealText uses it there.
std::string shortestRealTextPortable(double d);

}  // namespace mk
