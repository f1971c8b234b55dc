#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Arithmetic on stored counters that stays inside the range of its type
// instead of overflowing: counts come from hand-edited files as well as from
// counting, and neither may break the store.
namespace Saturating {

inline std::int64_t add(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

inline std::int64_t subtract(std::int64_t a, std::int64_t b)
{
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// Finite in, finite out: a result beyond the largest double is held there.
inline double clampFinite(double value)
{
    constexpr double max = std::numeric_limits<double>::max();
    if (std::isnan(value))
        return 0;
    return value > max ? max : (value < -max ? -max : value);
}

inline double add(double a, double b) { return clampFinite(a + b); }
inline double subtract(double a, double b) { return clampFinite(a - b); }

}
