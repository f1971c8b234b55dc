#pragma once

#include <opencv2/core.hpp>

#include "platform/camera/VideoFrame.h"

// Between camera frames and OpenCV images.
namespace FrameImages {

// An NV12 frame of a BGR picture (an odd last row or column is dropped). Null when empty.
FramePtr fromBgr(const cv::Mat& bgr);

// The frame's luma plane as a grey image, sharing the frame's memory (read only).
cv::Mat lumaView(const VideoFrame& frame);

// BGR pixels of a part of the frame (top-left image pixels; widened to even
// bounds); empty when the frame or the part is not usable.
cv::Mat toBgr(const VideoFrame& frame, cv::Rect part);
cv::Mat toBgr(const VideoFrame& frame);
// The same, converted into `buffer`, which grows when too small and is otherwise
// reused: the result is a view of it, valid until the buffer's next use.
cv::Mat toBgr(const VideoFrame& frame, cv::Rect part, cv::Mat& buffer);

// The `size`-pixel square that `toSquare` maps a square of the frame onto (BGR),
// the frame's square being `side` pixels around `centre` (top-left pixels) and
// turned any way. Only the part of the frame it can reach is converted, into
// `part`; `square` is reused. Pixels beyond the frame follow `border` (an
// OpenCV border mode). False when nothing of the frame is in reach.
bool warpedSquare(const VideoFrame& frame, const cv::Matx23d& toSquare, cv::Point2d centre, double side, int size,
                  int border, cv::Mat& part, cv::Mat& square);

}  // namespace FrameImages
