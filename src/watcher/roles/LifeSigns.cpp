#include "watcher/roles/LifeSigns.h"

#include "watcher/scene/WatchMeasure.h"
#include "watcher/tracks/WatchTrack.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

bool LifeSigns::notice(WatchTrack& track, const WatchMeasure& m, double now)
{
    const double yawNow = m.yaw ? *m.yaw : m.turn ? *m.turn : 0;
    const QPointF centre = m.box.center();
    const bool moved = QLineF(centre, track.anchor).length() > std::max(minMove, moveShare * m.box.width());
    // The face detector's yaw wavers by a few degrees on a face that never moves;
    // a head that really turns turns its nose between the eyes too.
    const bool noseStill = m.turn && track.anchorTurn && std::abs(*m.turn - *track.anchorTurn) <= minTurn;
    const bool turned = std::abs(yawNow - track.anchorYaw) > minTurn && !noseStill;

    bool blink = false;
    if (m.openness) {
        const double open = *m.openness;
        if (!track.usualOpenness) {
            track.usualOpenness = open;
        } else {
            const double usual = *track.usualOpenness;
            blink = usual >= blinkFrom && open < blinkShare * usual;
            track.usualOpenness = opennessPace * open + (1 - opennessPace) * usual;
        }
    }

    if (!(moved || turned || blink))
        return false;
    track.anchor = centre;
    track.anchorYaw = yawNow;
    track.anchorTurn = m.turn;
    track.stillSince = now;
    if (now - track.firstSeen > lifeAfter)
        track.showedLife = true;
    return true;
}
