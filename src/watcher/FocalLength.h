#pragma once

class LogFile;
struct DeskSeat;
struct WatchSetup;

// Which rule gave the focal length.
enum class FocalSource { set, lens, seat, guess };
const char* focalSourceName(FocalSource source);

// The camera's focal length in picture widths: an object W metres wide at d
// metres spans focal × W / d of the picture's width. ".watch" queue.
struct FocalState {
    double focal = 0;
    FocalSource source = FocalSource::guess;
    // The lens's 35 mm equivalent focal length in millimetres; 0 when unknown.
    double exifFocal = 0;
};

class FocalLength {
public:
    // A field of view the user set ("watchFOV"): from then on it wins for the
    // rest of the run. Nothing when it is not a field of view a camera can have.
    static void setFieldOfView(FocalState& state, double watchFov);

    // The lens of a new camera, from the first frame after its start. Frames
    // from this platform carry no lens data, so the lens never decides here;
    // the log says so.
    static void readLens(FocalState& state, LogFile* log);

    // The focal length for the next decision pass, by the first rule that
    // applies: set by the user, from the lens, from the learned desk seat,
    // else from the guessed field of view. Records the rule in `source`.
    static double current(FocalState& state, const DeskSeat& seat, const WatchSetup& setup, double lastAspect);
};
