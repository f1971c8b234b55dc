// Real faces across the room: faces of the fixture photos pasted 32 to 60
// pixels wide into 1280x720 frames (someone standing 3 to 4.5 m away), and
// turned heads 70 to 90 pixels wide (1.5 to 2 m), followed through the
// watcher's searches, measured and judged as the watcher does, analysis
// after analysis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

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
constexpr int kSettling = 3;
constexpr int kJudged = 9;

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
    // The pupil offsets read, for the measurement below.
    double pupils = 0;
    int pupilsRead = 0;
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
            if (m.pupil) {
                judged.pupils += *m.pupil;
                judged.pupilsRead += 1;
            }
            for (size_t r = 0; r < rules.size(); ++r)
                judged.looking[r] +=
                    WatchVerdict::judge(m, {rules[r], map, context.focal, 1}, false, false, std::nullopt, 0).looking;
            break;
        }
    }
    return judged;
}

const std::vector<WatchRules> kRules = {WatchRules::forSensitivity(WatchSensitivity::maximum),
                                        WatchRules::forSensitivity(WatchSensitivity::balanced),
                                        WatchRules::forSensitivity(WatchSensitivity::strict)};

std::string where(double width, QPointF place, size_t rules) {
    static const char* names[] = {"maximum", "balanced", "strict"};
    return std::to_string(int(width)) + " px at x " + std::to_string(place.x()).substr(0, 4) + ", " + names[rules];
}

}  // namespace

// Where a far face stands in the cases below: its width in pixels and its
// place (video coordinates), over the sizes and across the middle band.
struct Standing {
    double width;
    QPointF place;
};

TEST(FarLooks, AFarFaceLookingIntoTheCameraIsJudgedLookingUnderMaximumAndBalanced) {
    // She looks into the camera. Evidence grows while more than a third of
    // the analyses judge a look; more than half catch it at once and keep
    // the alert on.
    const auto faces = PastedFaces::inPhotos(DetectorModels::get().faces, {Photos::astronaut()}, 70);
    ASSERT_EQ(faces.size(), 1u);
    const Standing cases[] = {{32, {0.25, 0.66}}, {32, {0.8, 0.62}}, {40, {0.5, 0.6}}, {48, {0.8, 0.62}},
                              {60, {0.25, 0.66}}, {60, {0.5, 0.6}}};
    for (const Standing& c : cases) {
        const Judged judged = judge(faces[0], c.width, c.place, kRules, uint32_t(c.width * 10 + c.place.x() * 100));
        EXPECT_GE(judged.found, kJudged * 8 / 10) << where(c.width, c.place, 0);
        for (size_t r = 0; r < 2; ++r)
            EXPECT_GT(2 * judged.looking[r], judged.found)
                << where(c.width, c.place, r) << ": " << judged.looking[r] << " of " << judged.found;
    }
}

TEST(FarLooks, AFarFaceSeenFromTheSideIsNotJudgedLooking) {
    // The face of the group photo that the detector reads turned 60 degrees
    // or more at full size (the others look at the photographer).
    auto& finder = DetectorModels::get().faces;
    int tried = 0;
    const Standing cases[] = {{48, {0.25, 0.66}}, {48, {0.8, 0.62}}, {60, {0.25, 0.66}}, {60, {0.5, 0.6}}};
    for (const auto& face : PastedFaces::inPhotos(finder, {Photos::faceApiSample(2)}, 70)) {
        if (!(std::abs(face.yaw) >= 60)) continue;
        ++tried;
        for (const Standing& c : cases) {
            const Judged judged = judge(face, c.width, c.place, kRules, uint32_t(c.width * 10 + c.place.x() * 100));
            for (size_t r = 0; r < kRules.size(); ++r)
                EXPECT_LE(judged.looking[r], judged.found / 10)
                    << face.photo << " turned " << face.yaw << ", " << where(c.width, c.place, r) << ": "
                    << judged.looking[r] << " of " << judged.found;
        }
    }
    EXPECT_EQ(tried, 1);
}

TEST(TurnedHeads, AHeadTurnedAwayWithItsEyesIsNeverJudgedLooking) {
    // The cameraman's head is turned well away from the camera (the detector
    // reads 60 to 75 degrees) and bent toward his own camera, and his eyes
    // follow it. Standing 1.5 to 2 m away, beside the laptop or in front of
    // it, and turned either way (the photo mirrored), no analysis may take
    // that for a look at the screen.
    const auto faces = PastedFaces::inPhotos(DetectorModels::get().faces, {Photos::cameraman()}, 60);
    ASSERT_EQ(faces.size(), 1u);
    PastedFaces::Face mirrored = faces[0];
    cv::flip(faces[0].square, mirrored.square, 1);
    const Standing cases[] = {{70, {0.25, 0.6}}, {70, {0.5, 0.6}}, {70, {0.75, 0.6}},
                              {90, {0.25, 0.6}}, {90, {0.5, 0.6}}, {90, {0.75, 0.6}}};
    for (const PastedFaces::Face* face : {&faces[0], static_cast<const PastedFaces::Face*>(&mirrored)}) {
        for (const Standing& c : cases) {
            const Judged judged = judge(*face, c.width, c.place, kRules, uint32_t(c.width * 10 + c.place.x() * 100));
            const std::string turned = face == &mirrored ? "turned right, " : "turned left, ";
            EXPECT_GE(judged.found, kJudged * 8 / 10) << turned << where(c.width, c.place, 0);
            for (size_t r = 0; r < kRules.size(); ++r)
                EXPECT_EQ(judged.looking[r], 0) << turned << where(c.width, c.place, r) << ": " << judged.looking[r]
                                                << " of " << judged.found;
        }
    }
}

TEST(TurnedHeads, DISABLED_TurnedHeadsLookingIntoTheCamera)
{
    // A measurement, not a check: faces of the group photos whose heads are
    // turned 20 to 40 degrees while their eyes look into the camera, 80 to
    // 120 pixels wide (1.1 to 1.7 m) across the middle of the picture. Each
    // should be judged looking in most analyses; a pupil reading that sits
    // where the head points loses them. Prints how many analyses judged each
    // face looking under "balanced", and the mean pupil offset read.
    struct Looker {
        int sample;
        double width;  // the face's width in its photo, to tell it from the others
    };
    const Looker lookers[] = {{1, 202}, {4, 178}, {4, 182}, {5, 163}, {5, 186}, {5, 205}};
    const auto faces = PastedFaces::inPhotos(
        DetectorModels::get().faces, {Photos::faceApiSample(1), Photos::faceApiSample(4), Photos::faceApiSample(5)}, 60);
    int looking = 0, found = 0;
    for (const Looker& l : lookers) {
        const std::string photo = "sample" + std::to_string(l.sample) + ".jpg";
        const auto face = std::find_if(faces.begin(), faces.end(), [&](const PastedFaces::Face& f) {
            return f.photo == photo && std::abs(f.width - l.width) < 4;
        });
        ASSERT_NE(face, faces.end()) << photo << ", " << l.width << " px";
        Judged all{0, {0}};
        for (double width : {80.0, 100.0, 120.0})
            for (double x : {0.3, 0.5, 0.7}) {
                const Judged judged = judge(*face, width, {x, 0.6}, {kRules[1]}, uint32_t(width * 10 + x * 100));
                all.found += judged.found;
                all.looking[0] += judged.looking[0];
                all.pupils += judged.pupils;
                all.pupilsRead += judged.pupilsRead;
            }
        std::printf("  %s %3.0f px, turned %+3.0f: judged looking %2d of %2d, pupil %+.3f\n", photo.c_str(), l.width,
                    face->yaw, all.looking[0], all.found, all.pupilsRead ? all.pupils / all.pupilsRead : 0.0);
        looking += all.looking[0];
        found += all.found;
    }
    std::printf("  judged looking in %d of %d analyses\n", looking, found);
}
