#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

// The real photos the detector tests use; see README.md for where they come from.
namespace Photos {

std::string faceApiSample(int n);  // 1...6
std::string astronaut();
// A man filming, his head turned to his left and his eyes on his camera.
std::string cameraman();
std::string messi();
std::string opencvSample(const std::string& name);
// The fixture photos with people, and OpenCV's sample photos without anyone
// (animals, textures, rooms, buildings).
std::vector<std::string> withPeople();
std::vector<std::string> withoutPeople();
std::string openHand();  // an open hand on a table, fingers to the right
// An empty picture when the file is missing.
cv::Mat load(const std::string& path);
// The part of a picture around `centre` (0...1 of its width and height, from the
// top left) cut to the size's shape and scaled to it.
cv::Mat fitted(const cv::Mat& picture, cv::Size size, cv::Point2d centre = {0.5, 0.5});

}  // namespace Photos
