#pragma once

#include <opencv2/core.hpp>

// Hands cut out of the fixture photos (see README.md), to place in pictures of
// any size: an open hand held up and a curled fist, each cut off at the wrist.
namespace HandPhotos {

struct Cutout {
    cv::Mat bgr;
    cv::Mat mask;  // 8-bit, 255 on the hand
    bool empty() const { return bgr.empty(); }
};

Cutout openHand();  // fingers up, spread
Cutout fist();      // knuckles up

// Places `hand` `height` pixels tall with its middle at `centre` (picture pixels);
// returns where it went.
cv::Rect paste(cv::Mat& picture, const Cutout& hand, int height, cv::Point centre);

// The user close to the camera at the desk: the astronaut's portrait filling the
// height of a 1280 x 720 picture (her face some 180 pixels wide, in the middle of
// the upper third), with `hand` (when given) raised beside her face, 210 pixels
// tall, and no arm in view. Empty when a photo is missing.
cv::Mat atTheDesk(const Cutout* hand = nullptr);

}  // namespace HandPhotos
