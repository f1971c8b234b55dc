// The frame side's gesture checks on the fake detectors, given the share the
// analysis left: the wink check reads the user's face box alone, and the
// hand search takes the analysis's poses while they are recent.
#include "watcher/FrameGestures.h"

#include "platform/fake/FakeDetectors.h"
#include "watcher/EyeShare.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const QRectF kFace(0.42, 0.45, 0.16, 0.28);

EyeShare userAtTheDesk(double now)
{
    EyeShare share;
    share.gestures = true;
    share.youBox = kFace;
    share.youTime = now - 0.05;
    share.face = TimedBox{kFace, now - 0.05};
    share.pose = HeadPose{12, -5};
    share.seated = true;
    return share;
}

}  // namespace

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

    // Away from the desk the wink is not looked for, so neither are the eyes.
    EyeShare away = userAtTheDesk(11);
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
        EXPECT_EQ(detectors.handSearches().size(), 1u);
        EXPECT_EQ(detectors.handSearchesFromPoses(), c.fromPoses ? 1 : 0);
        if (c.fromPoses) {
            EXPECT_EQ(detectors.handSearchPoses().size(), 1u);
        }
    }
}
