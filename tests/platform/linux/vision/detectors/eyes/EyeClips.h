#pragma once

#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/vision/FaceLandmarks.h"
#include "platform/vision/FaceObservation.h"
#include "platform/camera/VideoFrame.h"

// Camera clips made in memory from one face of a real photo: the face pasted
// into a 1280x720 room, swaying, nodding a little, near and far, with camera
// noise, optionally blurred or wearing glasses. Frames are made one at a time
// and never leave memory.
namespace EyeClips {

// One face of a photo, cut out with what is around it.
struct Face {
    std::string name;
    cv::Mat square;          // the face and its surroundings, BGR
    cv::Point2f centre;      // the face's middle in `square`
    double width = 0;        // the face's width in `square`, pixels
    std::optional<double> yaw;
    cv::Rect2d inPhoto;      // the face's box in the photo, pixels
    // The 68 landmarks in `square` (top-left pixels); empty when none were found.
    std::vector<cv::Point2f> shape;
};

// The faces of `path` the real face detector finds, largest first, with their
// landmarks; only those turned at most `maxYaw` degrees.
std::vector<Face> facesOf(const std::string& path, double maxYaw);
// The largest face of each fixture photo with people turned at most 25 degrees.
const std::vector<Face>& frontalFaces();

// How a clip moves and looks.
struct Motion {
    double width = 180;       // face width in the frame, pixels
    double sway = 1;          // 0: still; 1: the usual sway, nod and small turn
    double lean = 0;          // degrees the head leans to one side (clockwise as seen)
    double blur = 0;          // Gaussian sigma in pixels of the face picture
    double noise = 2;         // camera noise, grey levels
    bool glasses = false;
    unsigned seed = 1;
};

// Draws frame `index` at `time` seconds of a clip of `face`. `edit`, when given,
// may draw on the face picture (in `square` pixels) before it is placed.
class Clip {
public:
    Clip(const Face& face, const Motion& motion);
    FramePtr frame(double time, const std::function<void(cv::Mat&)>& edit = {});

private:
    const Face& face_;
    Motion motion_;
    cv::Mat dressed_;  // the face picture with glasses, blurred
    cv::Mat picture_;
    cv::Mat scratch_;
    cv::RNG rng_;
};

// An eyelid drawn shut over the eye contour (6 points, top-left pixels), in the
// colour of the skin just below it.
void closeEye(cv::Mat& square, const std::vector<cv::Point2f>& eye);

}  // namespace EyeClips
