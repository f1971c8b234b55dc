/*
 * Builds the paths of the test photos, and loads and crops them. The paths are not checked here: a
 * missing file shows up as an empty picture from load, which fitted hands on as empty.
 */
#include "platform/linux/vision/detectors/Photos.h"

#include <algorithm>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/linux/vision/nets/ModelFiles.h"

namespace Photos {

std::string faceApiSample(int n) {
    return (ModelFiles::folder() / "photos" / ("sample" + std::to_string(n) + ".jpg")).string();
}

std::string astronaut() { return "/usr/lib/python3/dist-packages/skimage/data/astronaut.png"; }

std::string cameraman() { return "/usr/lib/python3/dist-packages/skimage/data/camera.png"; }

std::string messi() { return opencvSample("messi5.jpg"); }

std::string opencvSample(const std::string& name) { return "/usr/share/doc/opencv-doc/examples/data/" + name; }

std::vector<std::string> withPeople() {
    return {astronaut(), messi(), faceApiSample(1), faceApiSample(2), faceApiSample(3), faceApiSample(4),
            faceApiSample(5), faceApiSample(6)};
}

std::vector<std::string> withoutPeople() {
    std::vector<std::string> paths;
    for (const char* name : {"Blender_Suzanne1.jpg", "HappyFish.jpg", "aero1.jpg", "aero3.jpg", "aloeL.jpg",
                             "apple.jpg", "baboon.jpg", "board.jpg", "box_in_scene.png", "building.jpg",
                             "butterfly.jpg", "chicky_512.png", "ela_original.jpg", "fruits.jpg", "graf1.png",
                             "home.jpg", "left.jpg", "leuvenA.jpg", "licenseplate_motion.jpg", "orange.jpg",
                             "pca_test1.jpg", "rubberwhale1.png", "smarties.png", "squirrel_cls.jpg",
                             "starry_night.jpg", "stuff.jpg"})
        paths.push_back(opencvSample(name));
    return paths;
}

std::string openHand() { return "/usr/share/doc/opencv-doc/opencv4/html/handSrc.jpg"; }

cv::Mat load(const std::string& path) { return cv::imread(path, cv::IMREAD_COLOR); }

cv::Mat fitted(const cv::Mat& picture, cv::Size size, cv::Point2d centre) {
    if (picture.empty()) return {};
    // The cast keeps the division out of integers, where 640 / 480 would be 1.
    const double want = double(size.width) / size.height;
    cv::Rect part(0, 0, picture.cols, picture.rows);
    // Too wide for the shape, so the height stays and the sides are cut. A 1600 x 900 picture cut
    // square gets width 900; with centre.x 0.9 the left edge would be 1440 - 450 = 990 and is held
    // at 700, so the part stays inside.
    if (double(picture.cols) / picture.rows > want) {
        part.width = int(picture.rows * want);
        part.x = std::clamp(int(centre.x * picture.cols) - part.width / 2, 0, picture.cols - part.width);
    } else {
        // Here the width stays: 600 x 900 cut to 2:1 gets height 300, from row 300 when centred.
        part.height = int(picture.cols / want);
        part.y = std::clamp(int(centre.y * picture.rows) - part.height / 2, 0, picture.rows - part.height);
    }
    cv::Mat out;
    cv::resize(picture(part), out, size, 0, 0, cv::INTER_AREA);
    return out;
}

}  // namespace Photos
