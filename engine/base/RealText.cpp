// SPDX-License-Identifier: MIT
#include "engine/base/RealText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <version>

namespace mk {

// Turns a finite double into its shortest exact decimal text. The portable version finds the
// fewest digits by printing and reading back, lays them out both fixed and scientific, and returns
// the shorter. The other entry point uses std::to_chars where the library offers it and the
// portable path elsewhere.
std::string shortestRealTextPortable(double d) {
    // signbit also catches -0.0, which a comparison with zero would miss.
    std::string sign = std::signbit(d) ? "-" : "";
    double magnitude = std::signbit(d) ? -d : d;
    // The fewest significant digits whose correctly rounded text reads back exactly.
    char buf[40];
    // Precision counts the digits after the point, so this tries 1 to 17 significant digits, and
    // 17 identify every double.
    for (int precision = 0; precision < 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, magnitude);
        if (std::strtod(buf, nullptr) == magnitude)
            break;
    }
    std::string text = buf;
    std::size_t e = text.find('e');
    int exponent = std::atoi(text.c_str() + e + 1);
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            digits += text[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int n = static_cast<int>(digits.size());

    std::string fixed;
    // The exponent places the first digit: 0.025 has digits 25 and exponent -2, so one zero
    // follows the point.
    if (exponent >= 0) {
        if (n <= exponent + 1) {
            // A whole number is written with all its digits, exact, as printf's %.0f does.
            char whole[320];
            std::snprintf(whole, sizeof whole, "%.0f", magnitude);
            fixed = whole;
        } else
            fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                    digits.substr(static_cast<std::size_t>(exponent + 1));
    } else {
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    std::string scientific = digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + exp;
    // 10000 ties with 1e+04 and stays fixed; 100000 becomes 1e+05.
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

std::string shortestRealText(double d) {
#if defined(__cpp_lib_to_chars)
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    // to_chars writes no terminating null, so r.ptr marks the end.
    return std::string(buf, r.ptr);
#else
    return shortestRealTextPortable(d);
#endif
}

}  // namespace mk
