#include "platform/linux/vision/detectors/Photos.h"

#include <opencv2/imgcodecs.hpp>

#include "platform/linux/vision/ModelFiles.h"

namespace Photos {

std::string faceApiSample(int n) {
    return (ModelFiles::folder() / "photos" / ("sample" + std::to_string(n) + ".jpg")).string();
}

std::string astronaut() { return "/usr/lib/python3/dist-packages/skimage/data/astronaut.png"; }

std::string messi() { return "/usr/share/doc/opencv-doc/examples/data/messi5.jpg"; }

std::string openHand() { return "/usr/share/doc/opencv-doc/opencv4/html/handSrc.jpg"; }

cv::Mat load(const std::string& path) { return cv::imread(path, cv::IMREAD_COLOR); }

}  // namespace Photos
