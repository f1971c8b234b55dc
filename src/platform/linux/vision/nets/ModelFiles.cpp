/*
 * Builds the paths from the environment, read anew at each call; only the shape predictor's lookup
 * checks the disk.
 */
#include "platform/linux/vision/nets/ModelFiles.h"

#include <cstdlib>

namespace ModelFiles {

std::filesystem::path folder() {
    // A variable set to nothing counts as unset.
    if (const char* own = std::getenv("PEEKLID_MODELS"); own && *own) return own;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        return std::filesystem::path(cache) / "peeklid" / "models";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".cache" / "peeklid" / "models";
}

std::filesystem::path path(const char* name) { return folder() / name; }

std::filesystem::path shapePredictor() {
    std::error_code error;
    auto own = path("shape_predictor_68_face_landmarks.dat");
    // With the error code a failed check does not throw but counts as absent, giving the system's
    // copy.
    if (std::filesystem::exists(own, error)) return own;
    return "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
}

std::filesystem::path upperBodyCascade() { return "/usr/share/opencv4/haarcascades/haarcascade_upperbody.xml"; }

}  // namespace ModelFiles
