// SPDX-License-Identifier: MIT
#include "game/odds/OddsLaw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// log1p(u) / u, smooth through u = 0.
double log1pOver(double u) {
    return std::fabs(u) < 1e-5 ? 1 - u / 2 + u * u / 3 : std::log1p(u) / u;
}

double logChoose(double m, double k) {
    return std::lgamma(m + 1) - std::lgamma(k + 1) - std::lgamma(m - k + 1);
}

// Root of a decreasing function on [lo, hi], to the last bit. The law asks for thousands of
// roots per report, so the bracket shrinks by false position (Illinois: the end that stays
// put has its value halved) rather than by halving alone, which took a report 4 ms; a step
// that fails to halve the bracket is followed by a halving, so it never takes more than twice
// the halvings. The ends themselves are never evaluated (the functions need not be finite
// there).
template <class F>
double rootOfDecreasing(F f, double lo, double hi) {
    double flo = std::numeric_limits<double>::quiet_NaN(), fhi = flo;
    int movedLast = 0;  // +1: lo moved last, -1: hi
    bool halve = true;
    for (int i = 0; i < 2100; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi)
            break;
        double x = mid;
        if (!halve && flo > 0 && fhi < 0 && std::isfinite(flo) && std::isfinite(fhi)) {
            x = lo + (hi - lo) * (flo / (flo - fhi));
            if (!(x > lo && x < hi))
                x = mid;
        }
        const double width = hi - lo;
        const double fx = f(x);
        if (fx > 0) {
            if (movedLast == 1)
                fhi *= 0.5;
            lo = x;
            flo = fx;
            movedLast = 1;
        } else {
            if (fx == 0)
                return x;
            if (movedLast == -1)
                flo *= 0.5;
            hi = x;
            fhi = fx;
            movedLast = -1;
        }
        halve = hi - lo > 0.5 * width;
    }
    return 0.5 * (lo + hi);
}

}  // namespace

double longestRunAtLeast(std::uint64_t games, std::uint64_t x, double p) {
    if (x == 0)
        return 1;
    if (x > games || p >= 1)
        return 0;
    if (p <= 0)
        return 1;
    const double n = static_cast<double>(games), r = static_cast<double>(x);
    const double a = 1 - p, la = std::log1p(-p), lp = std::log(p);
    if (n < 6 * r) {
        // Only a few runs of x misses fit: inclusion-exclusion over k of them, each a hit
        // followed by x misses, or x misses from the very first game. Exact.
        double sum = 0;
        for (int k = 1;; ++k) {
            const double m = n - k * r;
            if (m < k - 1)
                break;
            double t = std::exp(k * r * la + (k - 1) * lp + logChoose(m, k - 1));
            if (m >= k)
                t += std::exp(k * r * la + k * lp + logChoose(m, k));
            sum += k % 2 ? t : -t;
        }
        return std::clamp(sum, 0.0, 1.0);
    }
    // Many runs fit: P(no run) = C rho^(n+1) up to terms that have died away, rho being the
    // root of rho^x (1 - rho) = p a^x other than a itself.
    const double e = 1 - (r + 1) * p;
    if (e < -0.01) {
        // rho = 1 - s close to 1 for long runs: solved in log s, where it is precise.
        const double top = -std::log(r + 1);
        auto h = [&](double ls) { return (lp + r * la) - (ls + r * std::log1p(-std::exp(ls))); };
        // h falls and is convex below `top`, and h(lp + r la) > 0: Newton's steps from there
        // climb to the root from below without passing it, in a handful of steps where the
        // bracket would take a dozen; the bracket is kept for a start it cannot use.
        double ls = std::max(lp + r * la, -800.0);
        bool found = false;
        for (int i = 0; i < 200 && !found; ++i) {
            const double es = std::exp(ls);
            const double slope = r * es / (1 - es) - 1;
            const double next = ls - h(ls) / slope;
            if (!(slope < 0) || !(next < top))
                break;
            found = !(next > ls);
            ls = std::max(ls, next);
        }
        const double s = std::exp(found ? ls : rootOfDecreasing(h, -800.0, top));
        const double oneMinusC = s * (1 / p - (r + 1)) / (1 - (r + 1) * s);
        return std::clamp(oneMinusC - (1 - oneMinusC) * std::expm1((n + 1) * std::log1p(-s)), 0.0,
                          1.0);
    }
    // rho = a + d; this form stays exact where rho meets a (x + 1 = 1/p, which every mode's
    // odds give for some x).
    auto g = [&](double d) { return r / a * log1pOver(d / a) - log1pOver(-d / p) / p; };
    const double d = rootOfDecreasing(g, -a, p);
    const double u = d / a, v = -d / p;
    const double q = std::fabs(u) < 1e-3 && std::fabs(v) < 1e-3
                         ? 0.5 - (u + v) / 3 + (u * u + u * v + v * v) / 4 -
                               (u * u * u + u * u * v + u * v * v + v * v * v) / 5
                         : (log1pOver(v) - log1pOver(u)) / (u - v);
    const double c = 1 / (p * ((r + 1) - r * q / (a * log1pOver(v))));
    return std::clamp(1 - c * std::exp((n + 1) * (la + std::log1p(u))), 0.0, 1.0);
}

LongestRunLaw longestRunLaw(std::uint64_t games, double p, double level) {
    LongestRunLaw law;
    auto f = [&](std::uint64_t x) { return longestRunAtLeast(games, x, p); };
    // Largest x in [0, games] with f(x) >= y (f falls from f(0) = 1).
    auto lastAtLeast = [&](double y) {
        std::uint64_t lo = 0, hi = games + 1;  // f(lo) >= y, f(hi) < y
        while (hi - lo > 1) {
            const std::uint64_t mid = lo + (hi - lo) / 2;
            (f(mid) >= y ? lo : hi) = mid;
        }
        return lo;
    };
    const double tail = (1 - level) / 2;
    law.low = lastAtLeast(1 - tail);                    // P(run < low) <= tail
    law.high = lastAtLeast(std::nextafter(tail, 1.0));  // P(run > high) <= tail
    // Mean = sum of f(x) for x = 1 .. games: ones up to `sure`, then a window where f falls to
    // nothing; a long window is summed on an even grid (f changes on a scale of 1/p there).
    const std::uint64_t sure = lastAtLeast(1 - 1e-15);
    const std::uint64_t end = lastAtLeast(1e-18);
    double sum = static_cast<double>(sure);
    if (end > sure) {
        const std::uint64_t first = sure + 1, count = end - sure;
        const std::uint64_t step = (count + 4095) / 4096;
        if (step == 1) {
            for (std::uint64_t x = first; x <= end; ++x) sum += f(x);
        } else {
            // Trapezoids between grid points, plus half the two ends, sum the integers.
            double prev = f(first), area = 0;
            for (std::uint64_t x = first; x < end;) {
                const std::uint64_t next = std::min(end, x + step);
                const double fn = f(next);
                area += 0.5 * (prev + fn) * static_cast<double>(next - x);
                prev = fn;
                x = next;
            }
            sum += area + 0.5 * (f(first) + f(end));
        }
    }
    law.expected = sum;
    return law;
}

void binomialInterval(std::uint64_t n, double p, double level, std::uint64_t& low,
                      std::uint64_t& high) {
    if (n == 0 || p <= 0) {
        low = high = 0;
        return;
    }
    if (p >= 1) {
        low = high = n;
        return;
    }
    const double nd = static_cast<double>(n), q = 1 - p;
    const double sd = std::sqrt(nd * p * q);
    const auto mode = std::min<std::uint64_t>(n, static_cast<std::uint64_t>((nd + 1) * p));
    const auto half = static_cast<std::uint64_t>(std::ceil(12 * sd + 30));
    const std::uint64_t first = mode > half ? mode - half : 0;
    const std::uint64_t last = std::min(n, mode + half);
    // Weights relative to the mode, by the ratio of neighbouring terms; beyond 12 standard
    // deviations the mass is far below anything a double can show.
    std::vector<double> w(static_cast<size_t>(last - first + 1));
    const size_t m = static_cast<size_t>(mode - first);
    w[m] = 1;
    for (std::uint64_t k = mode; k < last; ++k) {
        const size_t i = static_cast<size_t>(k - first);
        w[i + 1] = w[i] * (nd - static_cast<double>(k)) / static_cast<double>(k + 1) * p / q;
    }
    for (std::uint64_t k = mode; k > first; --k) {
        const size_t i = static_cast<size_t>(k - first);
        w[i - 1] = w[i] * static_cast<double>(k) / (nd - static_cast<double>(k) + 1) * q / p;
    }
    double total = 0;
    for (double x : w) total += x;
    const double tail = (1 - level) / 2 * total;
    double cum = 0;
    low = first;
    for (size_t i = 0; i < w.size(); ++i) {
        cum += w[i];
        if (cum > tail) {
            low = first + i;
            break;
        }
    }
    cum = 0;
    high = last;
    for (size_t i = w.size(); i-- > 0;) {
        cum += w[i];
        if (cum > tail) {
            high = first + i;
            break;
        }
    }
}
