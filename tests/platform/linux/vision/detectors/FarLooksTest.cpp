// Real faces across the room: faces of the fixture photos pasted 32 to 60
// pixels wide into 1280x720 frames (someone standing 3 to 4.5 m away), and
// turned heads 70 to 90 pixels wide (1.5 to 2 m), followed through the
// watcher's searches, measured and judged as the watcher does, analysis
// after analysis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <random>
#include <stdexcept>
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
    double pupilSquares = 0;
    int pupilsRead = 0;
    double pupilMean() const { return pupilsRead ? pupils / pupilsRead : 0.0; }
    double pupilSpread() const
    {
        return pupilsRead ? std::sqrt(std::max(0.0, pupilSquares / pupilsRead - pupilMean() * pupilMean())) : 0.0;
    }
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
                judged.pupilSquares += *m.pupil * *m.pupil;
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

// One face of the photos, found by its photo and its width there (to the
// pixel: some faces of one photo differ by one or two).
const PastedFaces::Face& faceOf(const std::vector<PastedFaces::Face>& faces, const std::string& photo, double width) {
    const auto face = std::find_if(faces.begin(), faces.end(), [&](const PastedFaces::Face& f) {
        return f.photo == photo && std::abs(f.width - width) <= 0.5;
    });
    if (face == faces.end()) throw std::runtime_error(photo + ", " + std::to_string(int(width)) + " px: no such face");
    return *face;
}

// The face standing still at each of `widths` across the middle of the
// picture, judged under each of `rules`, added up.
Judged judgedAcross(const PastedFaces::Face& face, std::initializer_list<double> widths,
                    const std::vector<WatchRules>& rules) {
    Judged all{0, std::vector<int>(rules.size())};
    for (double width : widths)
        for (double x : {0.3, 0.5, 0.7}) {
            const Judged judged = judge(face, width, {x, 0.6}, rules, uint32_t(width * 10 + x * 100));
            all.found += judged.found;
            for (size_t r = 0; r < rules.size(); ++r) all.looking[r] += judged.looking[r];
            all.pupils += judged.pupils;
            all.pupilSquares += judged.pupilSquares;
            all.pupilsRead += judged.pupilsRead;
        }
    return all;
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
        const PastedFaces::Face& face = faceOf(faces, photo, l.width);
        const Judged all = judgedAcross(face, {80, 100, 120}, {kRules[1]});
        std::printf("  %s %3.0f px, turned %+3.0f: judged looking %2d of %2d, pupil %+.3f\n", photo.c_str(), l.width,
                    face.yaw, all.looking[0], all.found, all.pupilMean());
        looking += all.looking[0];
        found += all.found;
    }
    std::printf("  judged looking in %d of %d analyses\n", looking, found);
}

TEST(TurnedHeads, DISABLED_EveryFaceOfThePhotos)
{
    // A measurement, not a check: every face of the photos 60 pixels wide or
    // more, labelled by eye as looking into the camera or not, pasted 70, 90
    // and 110 pixels wide (1.3 to 2 m) across the middle of the picture.
    // Prints how many analyses judged each face looking under each
    // sensitivity and the pupil offsets they read (mean and spread), and the
    // totals for each label: looks caught, and looks made up for faces whose
    // eyes are elsewhere.
    enum class Gaze { camera, elsewhere, unclear };
    struct Labelled {
        const char* photo;
        double width;
        Gaze gaze;
        const char* seen;
    };
    const Labelled labelled[] = {
        {"astronaut.png", 104, Gaze::camera, "frontal"},
        {"sample1.jpg", 202, Gaze::camera, "head turned"},
        {"sample1.jpg", 148, Gaze::unclear, "laughing, head leaning far"},
        {"sample1.jpg", 178, Gaze::elsewhere, "eyes cast down, head turned"},
        {"sample2.jpg", 200, Gaze::elsewhere, "head bowed, eyes down"},
        {"sample2.jpg", 199, Gaze::elsewhere, "profile, eyes with the head"},
        {"sample2.jpg", 220, Gaze::elsewhere, "head bowed, eyes down"},
        {"sample3.jpg", 212, Gaze::camera, "frontal"},
        {"sample3.jpg", 245, Gaze::camera, "frontal"},
        {"sample3.jpg", 197, Gaze::camera, "head turned a little"},
        {"sample4.jpg", 167, Gaze::camera, "head turned and leaning"},
        {"sample4.jpg", 198, Gaze::elsewhere, "smiling down"},
        {"sample4.jpg", 178, Gaze::camera, "head turned"},
        {"sample4.jpg", 182, Gaze::unclear, "narrowed eyes, head turned"},
        {"sample5.jpg", 163, Gaze::camera, "head turned"},
        {"sample5.jpg", 186, Gaze::camera, "head turned"},
        {"sample5.jpg", 205, Gaze::camera, "head turned"},
        {"sample5.jpg", 183, Gaze::camera, "head turned a little"},
        {"sample5.jpg", 204, Gaze::camera, "frontal"},
        {"sample6.jpg", 220, Gaze::camera, "frontal"},
        {"sample6.jpg", 233, Gaze::camera, "frontal"},
        {"sample6.jpg", 229, Gaze::camera, "frontal"},
        {"sample6.jpg", 234, Gaze::camera, "head turned a little"},
    };
    const auto faces = PastedFaces::inPhotos(DetectorModels::get().faces, Photos::withPeople(), 60);
    static const char* gazes[] = {"camera", "elsewhere", "unclear"};
    Judged totals[3] = {{0, std::vector<int>(kRules.size())}, {0, std::vector<int>(kRules.size())},
                        {0, std::vector<int>(kRules.size())}};
    double spreads = 0;
    for (const Labelled& l : labelled) {
        const PastedFaces::Face& face = faceOf(faces, l.photo, l.width);
        const Judged all = judgedAcross(face, {70, 90, 110}, kRules);
        std::printf("  %-13s %3.0f px, turned %+3.0f, %-9s (%s): looking %2d/%2d/%2d of %2d (max/balanced/strict),"
                    " pupil %+.3f sd %.3f\n",
                    l.photo, l.width, face.yaw, gazes[int(l.gaze)], l.seen, all.looking[0], all.looking[1],
                    all.looking[2], all.found, all.pupilMean(), all.pupilSpread());
        Judged& total = totals[int(l.gaze)];
        total.found += all.found;
        for (size_t r = 0; r < kRules.size(); ++r) total.looking[r] += all.looking[r];
        spreads += all.pupilSpread();
    }
    for (int g = 0; g < 3; ++g)
        std::printf("  gaze %s: judged looking in %d/%d/%d of %d analyses\n", gazes[g], totals[g].looking[0],
                    totals[g].looking[1], totals[g].looking[2], totals[g].found);
    std::printf("  the pupil's spread on a still face, mean over the faces: %.3f\n", spreads / std::size(labelled));
}
