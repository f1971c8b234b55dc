#pragma once

#include <QImage>

// The frosted material drawn where the compositor cannot blur: a screen picture
// shrunk and blurred so strongly that no text or detail survives. Its strength
// is fixed; callers scale the small result up to the screen.
namespace FrostedGlass {
// Shrink factor of the result against the picture.
inline constexpr int shrink = 8;
// A small blurred copy of the picture (about 1/8 of its size), or a null image
// for a null picture.
QImage frost(const QImage& picture);
}
