#pragma once

#include <vector>

#include <QPointF>
#include <QRectF>

// Landmark regions of one face, in picture pixels with the origin at the bottom left.
// "Left" and "right" are the person's own: in an un-mirrored picture the left eye
// appears on the right. Eye contours have at least 4 points, pupils one each; the nose
// crest runs from between the eyes down to the tip, the nose region outlines the
// nostrils. A region that could not be located is empty.
struct FaceLandmarks {
    QRectF box;  // the face it belongs to, video coordinates
    std::vector<QPointF> leftEye;
    std::vector<QPointF> rightEye;
    std::vector<QPointF> leftPupil;
    std::vector<QPointF> rightPupil;
    std::vector<QPointF> noseCrest;
    std::vector<QPointF> nose;
    std::vector<QPointF> all;  // every point the detector gives, in its own order
};
