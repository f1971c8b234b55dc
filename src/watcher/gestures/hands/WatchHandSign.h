#pragma once

// A sign made with a hand held up to the camera: an open palm blurs every
// screen, a fist shows them again.
enum class WatchHandSign {
    palm,
    fist,
};
