// The frame side's gesture checks on the fake detectors, given the share the
// analysis left: the wink check reads the user's face box alone, and the
// hand search takes the analysis's poses while they are recent.
#include "watcher/FrameGestures.h"

#include "platform/fake/vision/FakeDetectors.h"
#include "support/TempDir.h"
#include "watcher/EyeShare.h"
#include "watcher/setup/LogFile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

const QRectF kFace(0.42, 0.45, 0.16, 0.28);

// The face times lie 0.05 s before now, so a share goes stale as the clock moves on and has to be
// built anew for each moment. No poses are set here.
EyeShare userAtTheDesk(double now)
{
    EyeShare share;
    share.gestures = true;
    share.youBox = kFace;
    share.youTime = now - 0.05;
    share.face = TimedBox{kFace, now - 0.05};
    share.pose = HeadPose{12, -5, 35};
    share.seated = true;
    return share;
}

// A face drawn at the middle of a 640 x 480 picture, eyes 48 pixels wide
// under dark brows: an open eye is a white band with a dark iris, a shut one
// is skin with the lid's dark line. Landmarks outline each eye, as tall as it
// is open.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kEyeWidth = 48;
// Index 0 is stored as the right eye and index 1 as the left, so the flag at the same index in
// faceWithEyes opens or shuts that eye. The centres lie 30 pixels either side of x 320.
const QPointF kEyeCentres[] = {{290, 240}, {350, 240}};

// Six points round the eye: one corner, two at y + h, the other corner, two at y - h. An eye at
// (290, 240) that is 16.8 tall gets corners at x 266 and 314 and lid points at y 248.4 and 231.6.
std::vector<QPointF> eyeOutline(QPointF centre, double height)
{
    const double x = centre.x(), y = centre.y(), w = kEyeWidth / 2, h = height / 2;
    return {{x - w, y}, {x - w / 2, y + h}, {x + w / 2, y + h}, {x + w, y}, {x + w / 2, y - h}, {x - w / 2, y - h}};
}

struct DrawnFace {
    FramePtr frame;
    FaceLandmarks landmarks;
};

DrawnFace faceWithEyes(std::array<bool, 2> open)
{
    std::vector<uint8_t> luma(size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            luma[size_t(y * kWidth + x)] = uint8_t(140 + (x * 3 + y * 5) % 17);
    DrawnFace face;
    for (size_t i = 0; i < 2; ++i) {
        const QPointF c = kEyeCentres[i];
        // Of the 48 pixel width an open eye is 0.35, or 16.8 pixels tall, and a shut one 0.08, or
        // 3.84. The same height shapes the drawn white and the landmarks, so the two agree.
        const double height = open[i] ? 0.35 * kEyeWidth : 0.08 * kEyeWidth;
        for (int y = int(c.y() - 16); y <= int(c.y() + 12); ++y)
            for (int x = int(c.x() - kEyeWidth / 2); x <= int(c.x() + kEyeWidth / 2); ++x) {
                const double dx = (x - c.x()) / (kEyeWidth / 2), dy = (y - c.y()) / (height / 2);
                uint8_t& l = luma[size_t(y * kWidth + x)];
                // The first match wins, so the iris must come before the white, whose ellipse
                // contains it. For an eye at y 240 the brow takes rows 224 to 227 and a shut lid's
                // line rows 239 to 241; pixels that match nothing keep the skin's 140 to 156.
                if (y <= c.y() - 13)
                    l = 60;
                else if (open[i] && std::hypot(x - c.x(), y - c.y()) <= 8)
                    l = 35;
                else if (open[i] && dx * dx + dy * dy <= 1)
                    l = 215;
                else if (!open[i] && std::abs(y - c.y()) <= 1)
                    l = 80;
            }
        (i == 0 ? face.landmarks.rightEye : face.landmarks.leftEye) = eyeOutline(c, height);
        (i == 0 ? face.landmarks.rightPupil : face.landmarks.leftPupil) = {c};
    }
    face.frame = std::make_shared<VideoFrame>(kWidth, kHeight, std::move(luma), kWidth,
                                              std::vector<uint8_t>(size_t(kWidth * kHeight / 2), 128), kWidth);
    return face;
}

}  // namespace

TEST(FrameGestures, AWinkOnTheUsersFaceFiresOnceAndIsLogged)
{
    for (const size_t shut : {size_t(0), size_t(1)}) {
        SCOPED_TRACE(shut);
        TempDir dir;
        FakeDetectors detectors;
        FrameGestures gestures(detectors, detectors);
        const DrawnFace open = faceWithEyes({true, true});
        std::array<bool, 2> winking{true, true};
        winking[shut] = false;
        const DrawnFace wink = faceWithEyes(winking);
        // The fake detectors answer from the scene they are given, so it has to change together
        // with the picture.
        auto show = [&](const DrawnFace& face) {
            FakeScene scene;
            scene.faces = {{kFace, 12.0, -5.0, face.landmarks}};
            detectors.setScene(scene);
            return face.frame;
        };

        const std::shared_ptr<LogFile> log = LogFile::open(dir.file("watch.log"));
        int fired = 0;
        double now = 10;
        auto play = [&](const DrawnFace& face, double seconds) {
            const FramePtr frame = show(face);
            // now lives outside the lambda, so each play carries on where the last one stopped.
            // The 1e-9 keeps rounding in the repeated 1/30 steps from adding a frame: 0.3 s is 9
            // frames.
            for (const double end = now + seconds; now < end - 1e-9; now += 1.0 / 30) {
                EyeShare share = userAtTheDesk(now);
                share.log = log;
                fired += gestures.quickEyes(*frame, kFace, share, now);
            }
        };
        play(open, 2);
        EXPECT_EQ(fired, 0) << "eyes open";
        play(wink, 0.3);
        play(open, 1);
        // Checked a second after the eye reopened, so it holds whether the wink is reported while
        // shut or on opening, and a second report would show as 2.
        EXPECT_EQ(fired, 1);

        QFile written(dir.file("watch.log"));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray lines = written.readAll();
        EXPECT_EQ(lines.count(" WINK\n"), 1) << lines.toStdString();
    }
}

TEST(FrameGestures, TheWinkCheckReadsTheUsersFaceTurnedAsTheAnalysisSawIt)
{
    FakeDetectors detectors;
    FrameGestures gestures(detectors, detectors);
    const FramePtr frame = VideoFrame::filled(64, 36, 120);
    EXPECT_FALSE(gestures.quickEyes(*frame, kFace, userAtTheDesk(10), 10));
    const auto asked = detectors.landmarkSearches();
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(asked[0].size(), 1u);
    EXPECT_EQ(asked[0][0].box, kFace);
    EXPECT_EQ(asked[0][0].yaw, 12);
    EXPECT_EQ(asked[0][0].pitch, -5);
    EXPECT_EQ(asked[0][0].roll, 35) << "a face tilted far is fitted upright";

    // Away from the desk the wink is not looked for, so neither are the eyes.
    EyeShare away = userAtTheDesk(11);
    // Apart from the time only seated changes, and the face is as fresh as before, so the search
    // is skipped for this flag.
    away.seated = false;
    EXPECT_FALSE(gestures.quickEyes(*frame, kFace, away, 11));
    EXPECT_EQ(detectors.landmarkSearches().size(), 1u);
}

TEST(FrameGestures, TheHandSearchTakesTheAnalysisPosesWhileRecent)
{
    struct Case {
        std::string name;
        bool withPoses;
        double age;
        bool fromPoses;
    };
    // The two ages put the limit somewhere above 0.4 s and at or below 1 s. Without poses the age
    // is unused and share.bodies stays unset.
    for (const Case& c : std::vector<Case>{{"fresh poses", true, 0.4, true},
                                           {"poses a second old", true, 1.0, false},
                                           {"no pose search yet", false, 0, false}}) {
        SCOPED_TRACE(c.name);
        FakeDetectors detectors;
        FrameGestures gestures(detectors, detectors);
        const double now = 20;
        EyeShare share = userAtTheDesk(now);
        if (c.withPoses) {
            BodyPose person;
            person.joints[BodyPose::Joint::leftWrist] = {{0.3, 0.35}, 0.8f};
            share.bodies = std::make_shared<const std::vector<BodyPose>>(std::vector<BodyPose>{person});
            share.bodiesTime = now - c.age;
        }
        gestures.quickHands(*VideoFrame::filled(64, 36, 120), share, now);
        // Each case makes one hand search; old or absent poses change only what it starts from,
        // not whether it runs.
        EXPECT_EQ(detectors.handSearches().size(), 1u);
        EXPECT_EQ(detectors.handSearchesFromPoses(), c.fromPoses ? 1 : 0);
        if (c.fromPoses) {
            EXPECT_EQ(detectors.handSearchPoses().size(), 1u);
        }
    }
}
