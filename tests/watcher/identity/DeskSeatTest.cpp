/*
 * Checks how a seat learned from faces at the desk decides whether a face sits there. Learned
 * faces feed a running average of width and centre along with a sample count, and the radius is
 * worked out from those same fields. The tests drive them through learn() or by setting the fields
 * directly, then take a seat through Defaults and back.
 */
#include "watcher/identity/DeskSeat.h"

#include "platform/files/Defaults.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace {

QRectF faceOf(double width, QPointF centre = {0.5, 0.5})
{
    return QRectF(centre.x() - width / 2, centre.y() - width / 2, width, width);
}

TEST(DeskSeat, EveryFaceSitsUntilTheSeatIsSettled)
{
    DeskSeat seat;
    EXPECT_EQ(seat.radius(), 0.08);
    EXPECT_TRUE(seat.seats(0.01));
    seat.width = 0.2;
    seat.samples = 29;
    EXPECT_EQ(seat.radius(), 0.08);
    seat.samples = 30;
    EXPECT_DOUBLE_EQ(seat.radius(), 0.12);
    EXPECT_FALSE(seat.seats(0.11));
    EXPECT_TRUE(seat.seats(0.12));
}

TEST(DeskSeat, LearnsAnAverageWithAtMost300SamplesOfHistory)
{
    DeskSeat seat;
    seat.learn(faceOf(0.2, {0.4, 0.6}));
    EXPECT_DOUBLE_EQ(seat.width, 0.2) << "the first face is the seat";
    EXPECT_EQ(seat.centre, QPointF(0.4, 0.6));
    seat.learn(faceOf(0.1, {0.6, 0.6}));
    EXPECT_DOUBLE_EQ(seat.width, 0.15);
    EXPECT_DOUBLE_EQ(seat.centre.x(), 0.5);
    EXPECT_EQ(seat.samples, 2);

    // The old average weighs as 300 samples even though 1000 were counted: (0.501 + 60) / 301 =
    // 0.201. Weighed as 1000, it would move only to about 0.2003, and a long-learned seat would
    // hardly follow a change.
    seat.samples = 1000;
    seat.width = 0.2;
    seat.learn(faceOf(0.501));
    EXPECT_DOUBLE_EQ(seat.width, (0.501 + 300 * 0.2) / 301);
}

TEST(DeskSeat, DueForWritingEvery150Samples)
{
    DeskSeat seat;
    std::vector<int64_t> due;
    for (int i = 0; i < 460; ++i)
        if (seat.learn(faceOf(0.2)))
            due.push_back(seat.samples);
    EXPECT_EQ(due, (std::vector<int64_t>{150, 300, 450}));
}

TEST(DeskSeat, StoredAsFourNumbers)
{
    Defaults defaults;
    DeskSeat seat;
    seat.width = 0.21;
    seat.centre = {0.45, 0.55};
    seat.samples = 300;
    seat.save(defaults);
    EXPECT_EQ(defaults.object(QStringLiteral("watchSeat"))->toArray(), (QJsonArray{0.21, 0.45, 0.55, 300}));
    const auto loaded = DeskSeat::load(defaults);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 0.21);
    EXPECT_EQ(loaded->centre, QPointF(0.45, 0.55));
    EXPECT_EQ(loaded->samples, 300);
    DeskSeat::remove(defaults);
    EXPECT_FALSE(defaults.hasStored(QStringLiteral("watchSeat")));
    EXPECT_FALSE(DeskSeat::load(defaults));
}

TEST(DeskSeat, AStoredSeatThatIsNotFourSoundNumbersIsIgnored)
{
    struct Case {
        const char* what;
        QJsonValue stored;
        std::optional<int64_t> samples;
    };
    // The count is cut, not rounded, so 30.9 loads as 30. A width of 1.0 is still accepted.
    const Case cases[] = {
        {"a fractional count", QJsonArray{0.2, 0.5, 0.5, 30.9}, 30},
        {"three numbers", QJsonArray{0.2, 0.5, 0.5}, {}},
        {"five numbers", QJsonArray{0.2, 0.5, 0.5, 30, 1}, {}},
        {"a text among them", QJsonArray{0.2, "0.5", 0.5, 30}, {}},
        {"not a list", QJsonValue(0.2), {}},
        {"a negative count", QJsonArray{0.2, 0.5, 0.5, -3}, {}},
        {"a count beyond any whole number kept", QJsonArray{0.2, 0.5, 0.5, 1e300}, {}},
        {"a negative width", QJsonArray{-0.2, 0.5, 0.5, 30}, {}},
        {"a width beyond the picture", QJsonArray{1e308, 0.5, 0.3, 1000}, {}},
        {"the whole picture's width", QJsonArray{1.0, 0.5, 0.3, 1000}, 1000},
    };
    for (const Case& c : cases) {
        Defaults defaults;
        defaults.set(QStringLiteral("watchSeat"), c.stored);
        const auto loaded = DeskSeat::load(defaults);
        EXPECT_EQ(loaded.has_value(), c.samples.has_value()) << c.what;
        if (loaded && c.samples) {
            EXPECT_EQ(loaded->samples, *c.samples) << c.what;
        }
    }
}

}  // namespace
