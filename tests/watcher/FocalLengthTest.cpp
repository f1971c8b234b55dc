/*
 * Checks how a focal length is chosen and where it is said to come from. The rules are tried in
 * order: the user's field of view, the lens, a learned seat, then a fixed guess. FocalState
 * carries the first two between calls, while the seat and setup are handed to each call of
 * current().
 */
#include "watcher/FocalLength.h"
#include "watcher/setup/LogFile.h"
#include "watcher/WatchState.h"

#include "support/TempDir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct FocalCase {
    std::string name;
    double watchFov;   // 0: not set
    double exifFocal;  // 0: the lens did not say
    DeskSeat seat;
    bool laptop;
    double expected;
    FocalSource source;
};

TEST(FocalLength, TheFirstRuleThatAppliesGivesTheFocalLength)
{
    // One sample apart: 60 are enough for a seat to count, 59 are not.
    const DeskSeat learned{0.2, QPointF(0.5, 0.5), 60};
    const DeskSeat young{0.2, QPointF(0.5, 0.5), 59};
    // The first case offers all three sources and the user's wins: 0.5 / tan(45°) = 0.5. The guess
    // equals a field of view of 70 degrees. At a desk a seat of 0.7 gives 0.62 × 0.7 / 0.15 ≈
    // 2.89, beyond the 2.84 of a 20 degree view, so it is refused, while 2.8 passes.
    const std::vector<FocalCase> cases = {
        {"set by the user", 90, 26, learned, false, 0.5, FocalSource::set},
        {"a field of view of 20 degrees is not one", 20, 0, {}, false, 0.5 / std::tan(35 * M_PI / 180),
         FocalSource::guess},
        // 26 mm on a 16:9 frame: 26 / (43.27 × (16/9) / √((16/9)² + 1)).
        {"the lens", 0, 26, learned, false, 26 / (43.27 * (16.0 / 9) / std::sqrt(256.0 / 81 + 1)),
         FocalSource::lens},
        {"a learned seat at a laptop", 0, 0, learned, true, 0.55 * 0.2 / 0.15, FocalSource::seat},
        {"a learned seat at a desk", 0, 0, learned, false, 0.62 * 0.2 / 0.15, FocalSource::seat},
        {"a seat with too few samples", 0, 0, young, false, 0.5 / std::tan(35 * M_PI / 180), FocalSource::guess},
        // A seat may say no more than a field of view of 20 degrees would.
        {"a seat near the longest focal length", 0, 0, {2.8 * 0.15 / 0.62, {0.5, 0.5}, 60}, false, 2.8,
         FocalSource::seat},
        {"a seat too wide for any camera", 0, 0, {0.7, {0.5, 0.5}, 60}, false, 0.5 / std::tan(35 * M_PI / 180),
         FocalSource::guess},
        {"a seat whose focal length is infinite", 0, 0, {1e308, {0.5, 0.3}, 1000}, false,
         0.5 / std::tan(35 * M_PI / 180), FocalSource::guess},
    };
    for (const FocalCase& c : cases) {
        SCOPED_TRACE(c.name);
        FocalState state;
        state.exifFocal = c.exifFocal;
        FocalLength::setFieldOfView(state, c.watchFov);
        WatchSetup setup;
        setup.laptop = c.laptop;
        EXPECT_NEAR(FocalLength::current(state, c.seat, setup, 16.0 / 9), c.expected, 1e-12);
        // Read after current(), which sets the source along with choosing the length.
        EXPECT_EQ(state.source, c.source);
    }
}

TEST(FocalLength, OnceSetTheUsersFieldOfViewStaysForTheRun)
{
    FocalState state;
    FocalLength::setFieldOfView(state, 90);
    // A later snapshot without it changes nothing.
    FocalLength::setFieldOfView(state, 0);
    // Even a lens that names its focal length does not displace the user's setting.
    state.exifFocal = 26;
    EXPECT_DOUBLE_EQ(FocalLength::current(state, {}, WatchSetup{}, 16.0 / 9), 0.5);
    EXPECT_EQ(state.source, FocalSource::set);
}

TEST(FocalLength, ReadingTheLensSaysSoInTheLog)
{
    TempDir dir;
    auto log = LogFile::open(dir.file("watch.log"));
    FocalState state;
    state.exifFocal = 24;
    FocalLength::readLens(state, log.get());
    // Without a log the read must still work, and it writes nothing.
    FocalLength::readLens(state, nullptr);
    EXPECT_EQ(state.exifFocal, 24) << "the previous camera's lens stays until a lens says otherwise";
    QFile file(dir.file("watch.log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The log is still open here, so the line has to reach the file without waiting for a close.
    // Only the end is compared, as other text comes before it.
    EXPECT_TRUE(file.readAll().endsWith(" lens: no attachments\n"));
}

} // namespace
