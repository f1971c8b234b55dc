/*
 * Converts between camera frames and BGR pictures, and cuts turned squares out of frames for the
 * models. The plain toBgr forms end in the one that takes a buffer, which reads the frame's planes
 * in place and returns a view of that buffer. warpedSquare builds on it: it converts just the area
 * the square can reach, then warps that piece.
 */
#include "platform/linux/vision/FrameImages.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace FrameImages {

FramePtr fromBgr(const cv::Mat& source) {
    if (source.empty() || source.type() != CV_8UC3) return nullptr;
    const int w = source.cols & ~1, h = source.rows & ~1;
    if (w < 2 || h < 2) return nullptr;
    cv::Mat i420;
    cv::cvtColor(source(cv::Rect(0, 0, w, h)), i420, cv::COLOR_BGR2YUV_I420);
    // I420 lies in one block: the luma, then a quarter-size U plane, then V. A 4x2 picture gives 8
    // luma bytes, 2 of U and 2 of V, which the loop interleaves into NV12's U, V pairs.
    std::vector<uint8_t> luma(i420.data, i420.data + size_t(w) * h);
    std::vector<uint8_t> chroma(size_t(w) * h / 2);
    const uint8_t* u = i420.data + size_t(w) * h;
    const uint8_t* v = u + size_t(w / 2) * (h / 2);
    for (size_t i = 0; i < size_t(w / 2) * (h / 2); ++i) {
        chroma[2 * i] = u[i];
        chroma[2 * i + 1] = v[i];
    }
    return std::make_shared<const VideoFrame>(w, h, std::move(luma), w, std::move(chroma), w);
}

cv::Mat lumaView(const VideoFrame& frame) {
    if (!frame.valid()) return {};
    return cv::Mat(frame.height(), frame.width(), CV_8UC1, const_cast<uint8_t*>(frame.luma()),
                   size_t(frame.lumaBytesPerRow()));
}

cv::Mat toBgr(const VideoFrame& frame, cv::Rect part) {
    cv::Mat buffer;
    return toBgr(frame, part, buffer);
}

cv::Mat toBgr(const VideoFrame& frame, cv::Rect part, cv::Mat& buffer) {
    if (!frame.valid()) return {};
    // One chroma pair serves 2x2 pixels, so conversion must begin and end on even pixels. A part
    // at x 3 and 4 wide converts columns 2 to 7 and is cut back to start at column 1 of the
    // result.
    part &= cv::Rect(0, 0, frame.width() & ~1, frame.height() & ~1);
    const int x0 = part.x & ~1, y0 = part.y & ~1;
    const int x1 = std::min((part.x + part.width + 1) & ~1, frame.width() & ~1);
    const int y1 = std::min((part.y + part.height + 1) & ~1, frame.height() & ~1);
    const int w = x1 - x0, h = y1 - y0;
    if (w < 2 || h < 2) return {};
    // Straight from the frame's planes: no copy of the part before converting it.
    const cv::Mat luma(h, w, CV_8UC1, const_cast<uint8_t*>(frame.luma()) + size_t(y0) * frame.lumaBytesPerRow() + x0,
                       size_t(frame.lumaBytesPerRow()));
    // Chroma has half the rows but two bytes a pair, so the byte offset along a row is x0 itself,
    // not half of it.
    const cv::Mat chroma(h / 2, w / 2, CV_8UC2,
                         const_cast<uint8_t*>(frame.chroma()) + size_t(y0 / 2) * frame.chromaBytesPerRow() + x0,
                         size_t(frame.chromaBytesPerRow()));
    // Each dimension only grows, so wide and tall parts in turn settle on one allocation.
    if (buffer.type() != CV_8UC3 || buffer.rows < h || buffer.cols < w)
        buffer.create(std::max(h, buffer.rows), std::max(w, buffer.cols), CV_8UC3);
    cv::Mat bgr = buffer(cv::Rect(0, 0, w, h));
    cv::cvtColorTwoPlane(luma, chroma, bgr, cv::COLOR_YUV2BGR_NV12);
    // The even bounds may have widened the part; cut back to what was asked.
    const cv::Rect inside(part.x - x0, part.y - y0, std::min(part.width, w - (part.x - x0)),
                          std::min(part.height, h - (part.y - y0)));
    return inside == cv::Rect(0, 0, w, h) ? bgr : bgr(inside);
}

cv::Mat toBgr(const VideoFrame& frame) { return toBgr(frame, cv::Rect(0, 0, frame.width(), frame.height())); }

bool warpedSquare(const VideoFrame& frame, const cv::Matx23d& toSquare, cv::Point2d centre, double side, int size,
                  int border, cv::Mat& part, cv::Mat& square) {
    // A square turned any way stays within 0.71 of its side of its centre.
    const double reach = side * 0.75;
    const cv::Rect area = cv::Rect(int(std::floor(centre.x - reach)), int(std::floor(centre.y - reach)),
                                   int(std::ceil(2 * reach)) + 1, int(std::ceil(2 * reach)) + 1) &
                          cv::Rect(0, 0, frame.width(), frame.height());
    if (area.width < 2 || area.height < 2) return false;
    const cv::Mat bgr = toBgr(frame, area, part);
    if (bgr.empty()) return false;
    // The same mapping, from the converted part's own pixels.
    cv::Matx23d fromPart = toSquare;
    // Pixel (u, v) of the part is frame pixel (u + area.x, v + area.y), so the corner's own
    // mapping goes into the translation; the turn and scale stay as they are.
    fromPart(0, 2) += toSquare(0, 0) * area.x + toSquare(0, 1) * area.y;
    fromPart(1, 2) += toSquare(1, 0) * area.x + toSquare(1, 1) * area.y;
    cv::warpAffine(bgr, square, fromPart, cv::Size(size, size), cv::INTER_LINEAR, border);
    return true;
}

}  // namespace FrameImages
