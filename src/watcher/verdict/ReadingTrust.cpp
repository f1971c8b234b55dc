#include "watcher/verdict/ReadingTrust.h"

namespace {

// Metres from which a face counts as far: nearer, the readings count as
// they come, whatever the camera's resolution.
constexpr double kFar = 2;
// Eyes narrower than this (pixels; faces under about 90 pixels) have pupils
// that scatter by 5 degrees of eye turn from analysis to analysis and are
// off by 25 degrees or more in one reading of ten, or are not read at all.
constexpr double kSharpEyes = 16;
// Eyes narrower than this (faces under about 65 pixels) read an openness
// off by 0.1 or more in one reading of ten, as much as open and closed
// differ, and a detector's yaw off by 30 degrees or more in one of ten
// (half of them by 13), while the nose's turn is off by 5 in half of them.
constexpr double kSmallEyes = 12;
// How far beyond a look's reach the detector's yaw of such a face may read
// before it overrules the nose: a face looking into the camera seldom reads
// that far off, a face seen from the side, whose nose the landmarks place
// badly, does.
constexpr double kSmallFaceYawError = 15;
// How far the nose's turn is off in one reading of ten with eyes of 12 to
// 16 pixels.
constexpr double kNoseError = 12;
// How far eyes turn a look on their own before the head follows.
constexpr double kEyesAlone = 12;

}  // namespace

ReadingTrust ReadingTrust::of(double eyePixels, double distance)
{
    ReadingTrust trust;
    if (!(eyePixels > 0) || !(distance >= kFar) || eyePixels >= kSharpEyes)
        return trust;
    trust.pupil = false;
    trust.eyeSlack = kEyesAlone;
    if (eyePixels >= kSmallEyes) {
        trust.noseSlack = kNoseError;
    } else {
        trust.openness = false;
        trust.yawSlack = kSmallFaceYawError;
    }
    return trust;
}
