// peeklid-face-acceptance
// Measures the face finder's acceptance on the photos the detector tests use: every
// search of the watcher's round (the whole frame, the five tiles, the six far
// tiles) on the fixture photos with people, as they are, and on OpenCV's sample
// photos without anyone, as a 640x480 camera would show them. The real faces are
// listed by hand (their centres). Prints each candidate the model
// scores 0.5 or more with the second look's score, then, for each rule, how many
// real faces some search still finds and how many false faces get through.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/camera/VideoGeometry.h"
#include "platform/linux/vision/BlazeFaceDetector.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/detectors/Photos.h"
#include "watcher/scene/SceneSearch.h"

namespace {

struct Candidate {
    std::string photo;
    size_t search;
    float score, look;
    int face;  // index among the photo's real faces, -1 for a false face
};

// The middle of every face in the fixture photos, video coordinates.
const std::vector<std::pair<std::string, std::vector<QPointF>>> kFaces = {
    {"astronaut.png", {{0.44, 0.755}}},
    {"messi5.jpg", {{0.44, 0.665}}},
    {"sample1.jpg", {{0.27, 0.61}, {0.49, 0.565}, {0.815, 0.735}}},
    {"sample2.jpg", {{0.24, 0.785}, {0.51, 0.733}, {0.81, 0.785}}},
    {"sample3.jpg", {{0.36, 0.64}, {0.62, 0.715}, {0.82, 0.66}}},
    {"sample4.jpg", {{0.17, 0.765}, {0.395, 0.855}, {0.56, 0.78}, {0.715, 0.80}}},
    {"sample5.jpg", {{0.243, 0.253}, {0.35, 0.6}, {0.447, 0.826}, {0.626, 0.752}, {0.79, 0.611}}},
    {"sample6.jpg", {{0.183, 0.578}, {0.408, 0.673}, {0.659, 0.696}, {0.829, 0.717}}},
};

struct Rule {
    const char* name;
    float score, look;
    float sure = 1.1f;  // scores from here on need no second look
};

}  // namespace

int main() {
    BlazeFaceDetector finder;
    if (!finder.available()) {
        std::fprintf(stderr, "the face models are missing\n");
        return 1;
    }
    std::vector<QRectF> regions = {SceneSearch::wholeFrame};
    regions.insert(regions.end(), SceneSearch::tiles.begin(), SceneSearch::tiles.end());
    regions.insert(regions.end(), SceneSearch::farTiles.begin(), SceneSearch::farTiles.end());
    std::vector<Candidate> all;
    int realFaces = 0;
    std::printf("%-24s %6s %6s %6s %s\n", "photo", "search", "score", "look", "face");
    for (bool people : {true, false}) {
        for (const auto& path : people ? Photos::withPeople() : Photos::withoutPeople()) {
            const cv::Mat photo = Photos::load(path);
            const FramePtr frame = FrameImages::fromBgr(people || photo.empty() ? photo : Photos::fitted(photo, {640, 480}));
            if (!frame) {
                std::fprintf(stderr, "missing: %s\n", path.c_str());
                continue;
            }
            const std::string name = path.substr(path.rfind('/') + 1);
            std::vector<QPointF> real;
            for (const auto& [photoName, centres] : kFaces)
                if (photoName == name) real = centres;
            realFaces += int(real.size());
            for (size_t r = 0; r < regions.size(); ++r)
                for (const auto& f : finder.candidates(*frame, regions[r], 0.5f)) {
                    Candidate c{name, r, f.confidence, finder.recheck(*frame, f.box), -1};
                    for (size_t k = 0; k < real.size(); ++k)
                        if (f.box.contains(real[k])) c.face = int(k);
                    std::printf("%-24s %6zu %6.3f %6.3f %.3f %.3f %s\n", name.c_str(), r, c.score, c.look, f.box.center().x(), f.box.center().y(),
                                c.face >= 0 ? "yes" : "no");
                    all.push_back(c);
                }
        }
    }
    const Rule rules[] = {{"score >= 0.6", 0.6f, 0},       {"score >= 0.7", 0.7f, 0},
                          {"score >= 0.8", 0.8f, 0},       {"score >= 0.86", 0.86f, 0},
                          {"score >= 0.6, look >= 0.7", 0.6f, 0.7f},
                          {"score >= 0.6, look >= 0.75", 0.6f, 0.75f},
                          {"score >= 0.6, look >= 0.8", 0.6f, 0.8f},
                          {"the finder's: that, or >= 0.9", BlazeFaceDetector::threshold, BlazeFaceDetector::lookThreshold,
                           BlazeFaceDetector::sure}};
    std::printf("\n%-32s %12s %12s\n", "rule", "real found", "false kept");
    for (const auto& rule : rules) {
        std::vector<std::string> found;
        int falseKept = 0;
        for (const auto& c : all) {
            if (c.score < rule.score || (c.look < rule.look && c.score < rule.sure)) continue;
            if (c.face < 0) ++falseKept;
            else found.push_back(c.photo + "#" + std::to_string(c.face));
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        std::printf("%-32s %5zu of %-4d %12d\n", rule.name, found.size(), realFaces, falseKept);
    }
    return 0;
}
