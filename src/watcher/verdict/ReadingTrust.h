#pragma once

// What the readings of a face can be trusted for, by how many pixels wide
// its eyes are and how far away it is. Faces of real photos pasted 32 to
// 120 pixels wide into 1280x720 frames and measured as the watcher measures
// them (peeklid-far-face-readings) give the numbers. On a small face the
// detector's yaw drifts far from what the same face reads large, the nose
// much less; the landmarks place the eyes within a pixel or two, which is
// much of an eye of 6 to 15 pixels, so the pupils' offset and the eyes'
// openness scatter more than a look turns them. Near people, whose faces are
// large on any camera, are judged on every reading as it comes.
struct ReadingTrust {
    // The pupils' offset turns the look.
    bool pupil = true;
    // The eyes' openness can tell closed eyes.
    bool openness = true;
    // Degrees the nose's turn may be off: the nose check allows that much more.
    double noseSlack = 0;
    // Degrees the detector's yaw may be off. When it is not 0 the nose's turn
    // leads, and the yaw only overrules a look when it reads the head turned
    // from the camera by more than the look's reach and this.
    double yawSlack = 0;
    // Degrees the eyes, whose pupils cannot be read, may turn the look
    // toward the screens: someone far away who looks into the camera with
    // the head turned a little.
    double eyeSlack = 0;

    // Degrees around the screens that a look read with the eyes' slack may
    // reach at most, margin included: a head turned 30 degrees or more away
    // is not looking, whatever the eyes might do.
    static constexpr double widestWithEyes = 20;

    // For eyes `eyePixels` wide on a face `distance` metres away; eyes of 0
    // pixels (none measured) leave nothing to doubt.
    static ReadingTrust of(double eyePixels, double distance);
};
