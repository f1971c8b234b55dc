#pragma once

#include <QImage>

// The frosted material drawn where the compositor cannot blur: a screen picture
// shrunk and blurred as strongly as a compositor's blur of the given radius
// would; callers scale the small result up to the screen.
namespace FrostedGlass {
// Shrink factor of the result against the picture.
inline constexpr int shrink = 8;
// A small blurred copy of the picture (about 1/8 of its size), or a null image
// for a null picture. `radius`: the blur radius in the picture's pixels.
QImage frost(const QImage& picture, int radius);
}
