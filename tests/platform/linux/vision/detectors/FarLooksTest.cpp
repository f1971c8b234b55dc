// Real faces far from the camera: faces of the fixture photos pasted 32 to
// 60 pixels wide into 1280x720 frames (someone standing 3 to 4.5 m away),
// followed through the watcher's searches, measured and judged as the
// watcher does, analysis after analysis.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/linux/vision/detectors/DetectorModels.h"
#include "platform/linux/vision/detectors/PastedFaces.h"
#include "platform/linux/vision/detectors/Photos.h"
#include "watcher/scene/LumaView.h"
#include "watcher/scene/SceneFinder.h"
#include "watcher/scene/WatchMeasure.h"
#include "watcher/setup/ScreenMap.h"
#include "watcher/setup/WatchRules.h"
#include "watcher/verdict/WatchVerdict.h"

namespace {

// Analyses that find the face and follow it before the judged ones.
constexpr int kSettling = 4;
constexpr int kJudged = 10;

// A laptop's panel hanging below the camera.
ScreenMap laptop() {
    ScreenMap map;
    map.screens = {{1, QStringLiteral("built-in screen"), {-0.15, -0.19, 0.30, 0.19}, true}};
    return map;
}

// How many analyses found the face, and how many of them judged it looking
// under each of the rules asked for.
struct Judged {
    int found = 0;
    std::vector<int> looking;
};

// The face standing still `width` pixels wide around `centre`, judged under
// each of `rules` in each analysis that finds it.
Judged judge(const PastedFaces::Face& face, double width, QPointF centre, const std::vector<WatchRules>& rules,
             uint32_t seed) {
    DetectorModels& models = DetectorModels::get();
    SceneFinder finder(models.faces, *models.landmarks, models.bodies);
    SceneSearch search;
    SceneContext context;
    context.bodies = false;
    const ScreenMap map = laptop();
    std::mt19937 random(seed);
    Judged judged;
    judged.looking.resize(rules.size());
    double now = 1000;
    for (int i = 0; i < kSettling + kJudged; ++i, now += 0.05) {
        const FramePtr frame = PastedFaces::pasted(face, width, centre, random);
        const SceneFound& found = finder.find(*frame, now, context, search);
        for (const auto& f : found.faces) {
            if (!f.observation.box.contains(centre)) continue;
            if (context.tracks.empty()) context.tracks.push_back({});
            context.tracks[0].box = f.observation.box;
            context.tracks[0].lastSeen = now;
            if (i < kSettling) break;
            const WatchMeasure m = WatchMeasure::measure(f.observation, found.landmarksOf(f), LumaView::of(*frame));
            judged.found += 1;
            for (size_t r = 0; r < rules.size(); ++r)
                judged.looking[r] +=
                    WatchVerdict::judge(m, {rules[r], map, context.focal, 1}, false, false, std::nullopt, 0).looking;
            break;
        }
    }
    return judged;
}

const QPointF kPlaces[] = {{0.25, 0.66}, {0.5, 0.6}, {0.8, 0.62}};
const std::vector<WatchRules> kRules = {WatchRules::forSensitivity(WatchSensitivity::maximum),
                                        WatchRules::forSensitivity(WatchSensitivity::balanced),
                                        WatchRules::forSensitivity(WatchSensitivity::strict)};

std::string where(double width, QPointF place, size_t rules) {
    static const char* names[] = {"maximum", "balanced", "strict"};
    return std::to_string(int(width)) + " px at x " + std::to_string(place.x()).substr(0, 4) + ", " + names[rules];
}

}  // namespace

TEST(FarLooks, AFarFaceLookingIntoTheCameraIsJudgedLookingUnderMaximumAndBalanced) {
    // She looks into the camera. Evidence grows while more than a third of
    // the analyses judge a look; more than half catch it at once and keep
    // the alert on.
    const auto faces = PastedFaces::inPhotos(DetectorModels::get().faces, {Photos::astronaut()}, 70);
    ASSERT_EQ(faces.size(), 1u);
    for (const double width : {32.0, 48.0, 60.0})
        for (const QPointF place : kPlaces) {
            const Judged judged = judge(faces[0], width, place, kRules, uint32_t(width * 10 + place.x() * 100));
            EXPECT_GE(judged.found, kJudged * 8 / 10) << where(width, place, 0);
            for (size_t r = 0; r < 2; ++r)
                EXPECT_GT(2 * judged.looking[r], judged.found)
                    << where(width, place, r) << ": " << judged.looking[r] << " of " << judged.found;
        }
}

TEST(FarLooks, AFarFaceSeenFromTheSideIsNotJudgedLooking) {
    // The faces of the group photos that the detector reads turned 60
    // degrees or more at full size (the others look at the photographer).
    auto& finder = DetectorModels::get().faces;
    int tried = 0;
    for (const auto& face : PastedFaces::inPhotos(finder, Photos::withPeople(), 70)) {
        if (!(std::abs(face.yaw) >= 60)) continue;
        ++tried;
        for (const double width : {32.0, 48.0, 60.0})
            for (const QPointF place : kPlaces) {
                const Judged judged = judge(face, width, place, kRules, uint32_t(width * 10 + place.x() * 100));
                for (size_t r = 0; r < kRules.size(); ++r)
                    EXPECT_LE(judged.looking[r], judged.found / 10)
                        << face.photo << " turned " << face.yaw << ", " << where(width, place, r) << ": "
                        << judged.looking[r] << " of " << judged.found;
            }
    }
    EXPECT_GE(tried, 1);
}
