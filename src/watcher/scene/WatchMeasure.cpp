/*
 * Turns one face's landmarks and the frame's luma into plain numbers about head and eyes. The
 * measuring runs in stages: head angles first, then an axis through both eyes, then each eye along
 * that axis, and last the values that need a pair. A stage whose input is missing or too small
 * ends the work early, and what was filled in until then is returned. The view check later reads
 * only the box, yaw, pitch and body flag.
 */
#include "watcher/scene/WatchMeasure.h"

#include "platform/vision/FaceLandmarks.h"
#include "platform/vision/FaceObservation.h"
#include "watcher/scene/EyeLuma.h"
#include "watcher/scene/LumaView.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Eyes closer than this are not a face's eyes.
constexpr double kMinEyeDistance = 5;
// An eye narrower than this is too small to read at all.
constexpr double kMinEyeWidth = 8;
// Widths from which the pupil, the dark band, the texture and the template mean something.
constexpr double kPupilWidth = 13;
constexpr double kIrisWidth = 10;
constexpr double kDetailWidth = 14;

// One eye while it is measured; not kept.
struct Eye {
    double x = 0;
    double open = 0;
    std::optional<double> detail;
    QPointF centre;
    double width = 0;
};

double dot(QPointF a, QPointF b) { return QPointF::dotProduct(a, b); }

// The lowest point of the nose crest along `up`, else the middle of the nose.
std::optional<QPointF> nosePoint(const FaceLandmarks& landmarks, QPointF up)
{
    // Height is judged along the face's own up direction, so a tilted head still yields the
    // crest's lower end.
    if (!landmarks.noseCrest.empty()) {
        const QPointF* lowest = &landmarks.noseCrest.front();
        for (const QPointF& p : landmarks.noseCrest)
            if (dot(p, up) < dot(*lowest, up))
                lowest = &p;
        return *lowest;
    }
    if (!landmarks.nose.empty())
        return WatchMeasure::mean(landmarks.nose);
    return std::nullopt;
}

}  // namespace

QPointF WatchMeasure::mean(std::span<const QPointF> points)
{
    if (points.empty())
        return {};
    QPointF sum;
    for (const QPointF& p : points)
        sum += p;
    return sum / double(points.size());
}

WatchMeasure WatchMeasure::measure(const FaceObservation& face, const FaceLandmarks* landmarks, const LumaView& luma)
{
    WatchMeasure m;
    m.box = face.box;
    // A missing yaw stays absent and makes goodView refuse the face, while a missing pitch becomes
    // 0 and passes there.
    m.yaw = face.yaw;
    m.pitch = face.pitch.value_or(0);
    m.roll = face.roll.value_or(0);
    if (!landmarks || landmarks->leftEye.size() < 4 || landmarks->rightEye.size() < 4)
        return m;

    const QPointF cL = mean(landmarks->leftEye);
    const QPointF cR = mean(landmarks->rightEye);
    // Always points toward larger x, whichever landmark set is which; so the perpendicular below
    // points up in the picture, never down.
    const QPointF axis = cL.x() <= cR.x() ? cR - cL : cL - cR;
    const double eyeDist = std::hypot(axis.x(), axis.y());
    // Written negated so that a NaN distance also stops here, before the division by it.
    if (!(eyeDist >= kMinEyeDistance))
        return m;
    const QPointF along = axis / eyeDist;
    const QPointF up(-along.y(), along.x());

    // The sideways offset of the nose is set against a depth of 0.6 eye distances: with eyes 100
    // pixels apart, a nose 20 pixels off the middle gives atan(20 / 60), about 18 degrees.
    if (const auto nose = nosePoint(*landmarks, up))
        m.turn = std::atan(dot(*nose - (cL + cR) / 2, along) / (0.6 * eyeDist)) * kDegreesPerRadian;

    const std::pair<const std::vector<QPointF>*, const std::vector<QPointF>*> sides[] = {
        {&landmarks->leftEye, &landmarks->leftPupil},
        {&landmarks->rightEye, &landmarks->rightPupil},
    };
    std::array<Eye, 2> kept;
    int keptCount = 0;
    double pupilSum = 0;
    int pupils = 0;
    for (const auto& [points, pupil] : sides) {
        if (points->size() < 4)
            continue;
        // Extents are taken along the eye axis and across it, so head tilt does not change width
        // or openness. A region 24 long and 6 high has openness 0.25.
        double minA = dot(points->front(), along), maxA = minA;
        double minU = dot(points->front(), up), maxU = minU;
        for (const QPointF& p : *points) {
            const double a = dot(p, along);
            const double u = dot(p, up);
            minA = std::min(minA, a);
            maxA = std::max(maxA, a);
            minU = std::min(minU, u);
            maxU = std::max(maxU, u);
        }
        const double width = maxA - minA;
        m.eyePixels = std::max(m.eyePixels, width);
        if (!(width >= kMinEyeWidth))
            continue;
        Eye& eye = kept[size_t(keptCount++)];
        eye.open = (maxU - minU) / width;
        eye.detail = width >= kDetailWidth ? EyeLuma::eyeDetail(*points, luma) : std::nullopt;
        eye.centre = mean(*points);
        eye.x = eye.centre.x();
        eye.width = width;
        // The middle here is that of the extent, not the mean point. With an extent of 100 to 120
        // and the pupil at 114, the offset is 0.2.
        if (width >= kPupilWidth && !pupil->empty()) {
            pupilSum += (dot(pupil->front(), along) - (maxA + minA) / 2) / width;
            ++pupils;
        }
    }

    if (keptCount > 0) {
        double open = 0;
        for (int i = 0; i < keptCount; ++i)
            open += kept[size_t(i)].open;
        m.openness = open / keptCount;
    }
    if (pupils > 0)
        m.pupil = pupilSum / pupils;
    if (keptCount != 2)
        return m;

    // The eyes were kept in landmark order; the pairs below promise picture order. The means above
    // do not depend on order.
    if (kept[1].x < kept[0].x)
        std::swap(kept[0], kept[1]);
    m.eyes = Pair{kept[0].open, kept[1].open};
    if (kept[0].detail && kept[1].detail)
        m.detail = Pair{*kept[0].detail, *kept[1].detail};
    if (kept[0].width >= kDetailWidth && kept[1].width >= kDetailWidth) {
        m.patches.emplace();
        // Patches are filled in place; one failure drops both, and the emptied optional also ends
        // the loop.
        for (size_t i = 0; i < 2 && m.patches; ++i)
            if (!EyeLuma::eyePatch(kept[i].centre, kept[i].width, along, up, luma, (*m.patches)[i]))
                m.patches.reset();
    }
    if (kept[0].width >= kIrisWidth && kept[1].width >= kIrisWidth) {
        const auto first = EyeLuma::irisBand(kept[0].centre, kept[0].width, along, up, luma);
        const auto second = first ? EyeLuma::irisBand(kept[1].centre, kept[1].width, along, up, luma)
                                  : std::nullopt;
        if (first && second)
            m.irises = Pair{*first, *second};
    }
    return m;
}

bool WatchMeasure::goodView(bool loose) const
{
    if (bodyOnly || !yaw || !pitch)
        return false;
    const double maxYaw = loose ? 50 : 35;
    // The comparisons are strict at the edges and inclusive for size and angles: a yaw of 40
    // passes only when loose.
    return box.width() >= 0.02 && std::abs(*yaw) <= maxYaw && std::abs(*pitch) <= 30 && box.x() > 0.005 &&
           box.x() + box.width() < 0.995 && box.y() > 0.005 && box.y() + box.height() < 0.995;
}
