#pragma once

#include <string>

#include <opencv2/core.hpp>

// The real photos the detector tests use; see README.md for where they come from.
namespace Photos {

std::string faceApiSample(int n);  // 1...6
std::string astronaut();
std::string messi();
std::string openHand();  // an open hand on a table, fingers to the right
// An empty picture when the file is missing.
cv::Mat load(const std::string& path);

}  // namespace Photos
