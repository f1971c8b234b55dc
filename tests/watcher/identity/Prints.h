#pragma once

#include "platform/vision/FeaturePrint.h"

#include <initializer_list>
#include <utility>
#include <vector>

// Feature prints laid out by hand, so that each test says how far apart they
// are. Prints have 32 numbers; `corner(i)` prints lie 10 * sqrt(2) apart, far
// beyond any limit, and `beside` moves a print by an exact distance along an
// axis no corner uses.
namespace Prints {

constexpr int dims = 32;
// Axes that no corner print uses: up to 20 corners stay clear of them.
constexpr int freeAxis = 20;

inline FeaturePrint of(std::initializer_list<std::pair<int, float>> coordinates, int revision = 1)
{
    FeaturePrint print;
    print.revision = revision;
    print.values.assign(dims, 0.0f);
    for (const auto& [axis, value] : coordinates)
        print.values[size_t(axis)] = value;
    return print;
}

inline FeaturePrint corner(int i, int revision = 1)
{
    return of({{i, 10.0f}}, revision);
}

// `from` moved by `distance` along free axis `axis` (0...11).
inline FeaturePrint beside(const FeaturePrint& from, float distance, int axis = 0)
{
    FeaturePrint print = from;
    print.values[size_t(freeAxis + axis)] += distance;
    return print;
}

// A print of one number: prints 0.1 apart are distinct, yet near.
inline FeaturePrint scalar(float value, int revision = 1)
{
    FeaturePrint print;
    print.revision = revision;
    print.values = {value};
    return print;
}

}  // namespace Prints
