#include "watcher/gestures/hands/HandSigns.h"

#include "watcher/gestures/FrameGestureState.h"
#include "watcher/gestures/GestureLog.h"
#include "watcher/gestures/GestureShare.h"
#include "watcher/gestures/hands/HandShapes.h"
#include "watcher/gestures/hands/WatchHand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// Joints less sure than this are not used.
constexpr float kSure = 0.2f;
// Frame times are not exact: a span this much short still counts.
constexpr double kSlack = 1e-9;
// How much of the past the history keeps; how long a fired sign stays done
// while no sign is seen; how long after a sign the next may fire.
constexpr double kHistory = 0.25;
constexpr double kDoneFor = 0.5;
constexpr double kBetweenSigns = 0.3;

double minY(const QRectF& r) { return r.y(); }
double maxY(const QRectF& r) { return r.y() + r.height(); }
double minX(const QRectF& r) { return r.x(); }
double midX(const QRectF& r) { return r.x() + r.width() / 2; }
double midY(const QRectF& r) { return r.y() + r.height() / 2; }

// A rectangle grown by dx on the left and right and dy below and above.
QRectF grown(const QRectF& r, double dx, double dy) { return r.adjusted(-dx, -dy, dx, dy); }

// How far a point lies from a face, in that face's own width and height.
double faceDistance(QPointF p, const QRectF& face)
{
    return std::hypot((p.x() - midX(face)) / std::max(face.width(), 0.005),
                      (p.y() - midY(face)) / std::max(face.height(), 0.005));
}

enum class Zone {
    outside,
    // On the user's face: never a sign.
    onFace,
    inside,
};

// Where the user's own hands may be: around the face, from the bottom of the
// picture to above the head, or else around the upper body.
Zone zoneOf(const std::optional<QPointF>& centre, const QRectF* face, const QRectF* body)
{
    if (!centre)
        return Zone::outside;
    const double x = centre->x(), y = centre->y();
    if (face) {
        if (grown(*face, 0.1 * face->width(), 0.1 * face->height()).contains(*centre))
            return Zone::onFace;
        if (std::abs(x - midX(*face)) <= 5 * face->width() && y >= 0 && y <= maxY(*face) + 1.5 * face->height())
            return Zone::inside;
    }
    if (body && x >= minX(*body) - body->width() && x <= minX(*body) + 2 * body->width() && y >= 0 &&
        y <= maxY(*body) + 0.5 * body->height())
        return Zone::inside;
    return Zone::outside;
}

// Held up at the face's height, or in the top part of the body.
bool raised(QPointF centre, const QRectF* face, const QRectF* body)
{
    const double y = centre.y();
    if (face && y >= minY(*face) - 0.8 * face->height() && y <= maxY(*face) + 1.5 * face->height())
        return true;
    return body && y >= maxY(*body) - 0.6 * body->height();
}

// The reason a flat hand is no palm sign, after its shape.
const char* palmRefusal(const PalmShape& shape, bool low, bool upright, bool open, bool inPicture)
{
    if (!shape.ok)
        return "";
    if (!upright || !open)
        return low ? ": at the desk, not upright" : ": not upright and open";
    if (!inPicture)
        return ": at the picture's edge";
    return "";
}

// Enough frames of one sign over enough time: two frames 25 ms apart for a
// palm, three 60 ms apart for a fist, and more and longer when every hand
// making it is low at the desk.
bool qualifies(const std::vector<FrameGestureState::Signs::Seen>& history, WatchHandSign sign, double now)
{
    int count = 0;
    bool someNotLow = false;
    double oldest = now;
    for (const auto& seen : history)
        if (seen.sign == sign) {
            if (count++ == 0)
                oldest = seen.time;
            someNotLow = someNotLow || !seen.low;
        }
    const bool palm = sign == WatchHandSign::palm;
    if (someNotLow)
        return count >= (palm ? 2 : 3) && now - oldest >= (palm ? 0.025 : 0.06) - kSlack;
    return count >= (palm ? 3 : 4) && now - oldest >= 0.15 - kSlack;
}

}  // namespace

bool HandSigns::nearYourFace(const WatchHand& hand, const GestureShare& share, double now)
{
    const QRectF* face = share.recentFace(now);
    if (!face)
        return false;
    const QRectF around = grown(*face, 0.8 * face->width(), 0.6 * face->height());
    for (const WatchHand::Point& point : hand.points)
        if (point.found && point.sure > kSure && around.contains(point.p))
            return true;
    return false;
}

HandSize HandSigns::handSize(const WatchHand& hand, bool palm, const GestureShare& share, double length,
                             double aspect, double now)
{
    HandSize size;
    QRectF reference;
    if (const QRectF* face = share.recentFace(now)) {
        reference = *face;
    } else if (const QRectF* body = share.recentBody(now)) {
        const double side = 0.4 * body->width();
        reference = QRectF(midX(*body) - side / 2, maxY(*body) - side, side, side);
    } else {
        return size;
    }
    int sure = 0;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const WatchHand::Point& point : hand.points) {
        if (!point.found || !(point.sure > kSure))
            continue;
        const double x = point.p.x() * aspect, y = point.p.y();
        x0 = sure == 0 ? x : std::min(x0, x);
        x1 = sure == 0 ? x : std::max(x1, x);
        y0 = sure == 0 ? y : std::min(y0, y);
        y1 = sure == 0 ? y : std::max(y1, y);
        ++sure;
    }
    const std::optional<QPointF> centre = hand.centre();
    if (sure < 3 || !centre)
        return size;

    const double extent = palm ? length : std::max(x1 - x0, y1 - y0);
    size.scale = extent / std::max(reference.width() * aspect, 0.005);
    if (size.scale < 0.4) {
        size.ok = false;
        size.reason = HandSize::Reason::tooSmall;
        return size;
    }
    const double fromYours = faceDistance(*centre, reference);
    for (const QRectF& other : share.others)
        if (faceDistance(*centre, other) < fromYours) {
            size.ok = false;
            size.reason = HandSize::Reason::nearerOther;
            size.other = other.center();
            return size;
        }
    if (size.scale < 0.6) {
        for (const QRectF& other : share.others) {
            if (!(4 * other.width() >= std::abs(centre->x() - midX(other)) &&
                  centre->y() >= minY(other) - 5 * other.height() && centre->y() <= maxY(other) + other.height()))
                continue;
            const double theirs = extent / std::max(other.width() * aspect, 0.004);
            if (theirs >= 0.5 && theirs <= 2.5) {
                size.ok = false;
                size.reason = HandSize::Reason::byOther;
                size.other = other.center();
                size.otherScale = theirs;
                return size;
            }
        }
    }
    size.reason = HandSize::Reason::fits;
    return size;
}

std::optional<WatchHandSign> HandSigns::checkHands(FrameGestureState& state, std::span<const WatchHand> hands,
                                                   const GestureShare& share, double aspect, double now)
{
    FrameGestureState::Signs& signs = state.signs;
    const QRectF* face = share.recentFace(now);
    const QRectF* body = share.recentBody(now);
    bool palmSeen = false, palmNotLow = false, fistSeen = false, fistNotLow = false;

    for (const WatchHand& hand : hands) {
        // Shape.
        const PalmShape shape = HandShapes::palmShape(hand, aspect);
        const std::optional<QPointF> centre = hand.centre();
        const bool low = share.seated && centre && centre->y() < 0.2;
        const bool upright = shape.up >= (low ? 0.8 : 0.75);
        const bool open = shape.spread >= 0.3;
        const bool inPicture = !centre || (centre->x() >= 0.06 && centre->x() <= 0.94);
        const bool palm = shape.ok && upright && open && inPicture;
        const bool fistShape = !palm && HandShapes::isFist(hand, aspect);

        // Where it is and whose it is.
        const Zone zone = zoneOf(centre, face, body);
        const HandSize size = handSize(hand, palm, share, shape.length, aspect, now);
        const bool yours = zone == Zone::inside && size.ok;
        const char* label = nullptr;
        if (!yours) {
            if (nearYourFace(hand, share, now))
                state.handNearFace = now;
            if (zone == Zone::inside)
                label = palm || fistShape ? "someone else's (ignored)" : "someone else's";
        } else {
            state.handNearFace = now;
            if (palm) {
                palmSeen = true;
                palmNotLow = palmNotLow || !low;
                label = "PALM-SHAPE";
            } else if (fistShape) {
                const bool counts = raised(*centre, face, body) && (!low || HandShapes::fistUpright(hand, aspect));
                if (counts) {
                    fistSeen = true;
                    fistNotLow = fistNotLow || !low;
                }
                label = counts ? "FIST-SHAPE raised" : "fist-shape, not raised (ignored)";
            } else {
                label = "other";
            }
        }

        if (label && share.log && now - signs.signLogged > 0.09) {
            signs.signLogged = now;
            std::array<char, 160> why;
            const size_t written = shape.why(why);
            std::snprintf(why.data() + written, why.size() - written, "%s",
                          palmRefusal(shape, low, upright, open, inPicture));
            std::array<char, 128> owner;
            size.text(owner);
            const QPointF at = centre.value_or(QPointF());
            share.log->print("hand %s %s (%s) at %.2f,%.2f %s", label, share.seated ? "near" : "far", why.data(),
                             at.x(), at.y(), owner.data());
        }
    }

    // The frame's sign: a palm wins over a fist.
    std::optional<WatchHandSign> sign;
    bool low = false;
    if (palmSeen) {
        sign = WatchHandSign::palm;
        low = !palmNotLow;
    } else if (fistSeen) {
        sign = WatchHandSign::fist;
        low = !fistNotLow;
    }
    auto& history = signs.signHistory;
    history.push_back({now, sign, low});
    std::erase_if(history, [&](const auto& seen) { return now - seen.time > kHistory + kSlack; });
    if (sign)
        signs.signLastSeen = now;
    if (now - signs.signLastSeen > kDoneFor)
        signs.signDone.reset();

    for (const WatchHandSign kind : {WatchHandSign::palm, WatchHandSign::fist}) {
        if (signs.signDone == kind || !(now - signs.lastSign > kBetweenSigns) || !qualifies(history, kind, now))
            continue;
        signs.lastSign = now;
        signs.signDone = kind;
        history.clear();
        if (share.log)
            share.log->write(kind == WatchHandSign::palm ? "PALM: blur" : "FIST: show");
        return kind;
    }
    return std::nullopt;
}
