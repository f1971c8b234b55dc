/*
 * Cuts hands out of fixture photos as a picture with a mask and blends them into other pictures at
 * a chosen height. openHand() finds its mask by colour and fist() draws one by hand; paste()
 * treats both alike. A photo that fails to load gives an empty cutout, which paste() and
 * atTheDesk() answer with an empty result.
 */
#include "platform/linux/vision/detectors/hands/HandPhotos.h"

#include <opencv2/imgproc.hpp>

#include "platform/linux/vision/detectors/Photos.h"

namespace HandPhotos {

Cutout openHand() {
    // OpenCV's hand lies on a pale table, fingers to the right: turned upright, the
    // skin (redder than the table) kept.
    Cutout hand;
    hand.bgr = Photos::load(Photos::openHand());
    if (hand.bgr.empty()) return {};
    cv::rotate(hand.bgr, hand.bgr, cv::ROTATE_90_COUNTERCLOCKWISE);
    cv::Mat channels[3];
    cv::split(hand.bgr, channels);
    cv::Mat redness;
    // Red minus blue, as OpenCV stores BGR. The subtraction stops at 0, so a bluish pixel does not
    // wrap round to a high value.
    cv::subtract(channels[2], channels[0], redness);
    hand.mask = redness > 5;
    // Opening removes specks narrower than about 7 pixels that passed the colour test.
    cv::morphologyEx(hand.mask, hand.mask, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, {7, 7}));
    return hand;
}

Cutout fist() {
    // Sample 4: a hand gripping a shoulder, fingers curled, knuckles up; the hand
    // and the start of its wrist.
    const cv::Mat photo = Photos::load(Photos::faceApiSample(4));
    if (photo.empty()) return {};
    Cutout hand;
    hand.bgr = photo(cv::Rect(700, 460, 180, 150)).clone();
    hand.mask = cv::Mat::zeros(hand.bgr.size(), CV_8U);
    // Spans columns 20 to 180 and rows 15 to 135 of the 180x150 crop.
    cv::ellipse(hand.mask, cv::Point(100, 75), cv::Size(80, 60), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    return hand;
}

cv::Rect paste(cv::Mat& picture, const Cutout& hand, int height, cv::Point centre) {
    if (hand.empty() || height < 2) return {};
    // Keeps the proportions: a 180x150 cutout at height 210 becomes 252 wide.
    const int width = std::max(1, hand.bgr.cols * height / hand.bgr.rows);
    cv::Mat bgr, mask;
    cv::resize(hand.bgr, bgr, {width, height}, 0, 0, cv::INTER_AREA);
    cv::resize(hand.mask, mask, {width, height}, 0, 0, cv::INTER_AREA);
    // A soft edge, as a real hand against a background has.
    cv::GaussianBlur(mask, mask, {0, 0}, std::max(0.6, height / 120.0));
    const cv::Rect at = cv::Rect(centre.x - width / 2, centre.y - height / 2, width, height) &
                        cv::Rect(0, 0, picture.cols, picture.rows);
    // The matching part of the resized hand, offset by whatever the picture's left or top edge
    // cuts off.
    const cv::Rect from(at.x - (centre.x - width / 2), at.y - (centre.y - height / 2), at.width, at.height);
    for (int y = 0; y < at.height; ++y)
        for (int x = 0; x < at.width; ++x) {
            const float a = mask.at<uint8_t>(from.y + y, from.x + x) / 255.0f;
            auto& out = picture.at<cv::Vec3b>(at.y + y, at.x + x);
            const auto& in = bgr.at<cv::Vec3b>(from.y + y, from.x + x);
            for (int c = 0; c < 3; ++c) out[c] = cv::saturate_cast<uint8_t>(a * in[c] + (1 - a) * out[c]);
        }
    return at;
}

cv::Mat atTheDesk(const Cutout* hand) {
    const cv::Mat portrait = Photos::load(Photos::astronaut());
    // A null `hand` asks for the desk without one; an empty cutout means its photo failed, so no
    // picture is made.
    if (portrait.empty() || (hand && hand->empty())) return {};
    cv::Mat picture(720, 1280, CV_8UC3, cv::Scalar(90, 100, 110));
    cv::Mat scaled;
    cv::resize(portrait, scaled, cv::Size(720, 720), 0, 0, cv::INTER_AREA);
    scaled.copyTo(picture(cv::Rect(280, 0, 720, 720)));
    if (hand) paste(picture, *hand, 210, {400, 190});
    return picture;
}

}  // namespace HandPhotos
