/*
 * Drives a vote counter that learns whether two head angles, yaw and turn, point the same way.
 * Every measure handed to vote() adds one, takes one off or leaves the count alone, and vote()
 * returns true at the moment the sign changes. The cases follow the count from nothing known to a
 * settled sign, through a flip and up against its limit, then store the sign in Defaults and load
 * it again.
 */
#include "watcher/verdict/WatchYawSign.h"

#include "platform/files/Defaults.h"
#include "watcher/scene/WatchMeasure.h"

#include <gtest/gtest.h>

#include <QJsonValue>

namespace {

WatchMeasure turned(std::optional<double> yaw, std::optional<double> turn)
{
    WatchMeasure m;
    m.box = QRectF(0.4, 0.4, 0.1, 0.13);
    m.yaw = yaw;
    m.turn = turn;
    return m;
}

// Both angles are past the limit of 12 in size, so the signs alone decide: 20 and 15 count +1, 20
// and -15 count -1.
const WatchMeasure agreeing = turned(20, 15);
const WatchMeasure disagreeing = turned(20, -15);

TEST(WatchYawSign, SettlesAtTheTenthAgreeingFaceAndFlipsOnlyAtMinus20)
{
    WatchYawSign yawSign;
    for (int face = 1; face <= 10; ++face) {
        const bool changed = yawSign.vote(agreeing);
        EXPECT_EQ(changed, face == 10) << "agreeing face " << face;
        EXPECT_EQ(yawSign.sign, face < 10 ? 0 : 1) << "agreeing face " << face;
    }
    // Ten agreeing faces left the count at +10, so twenty opposite ones bring it to -10. That size
    // settled an unknown sign, but a known one needs 20 against it.
    for (int face = 1; face <= 20; ++face)
        EXPECT_FALSE(yawSign.vote(disagreeing)) << "disagreeing face " << face;
    EXPECT_EQ(yawSign.votes, -10);
    EXPECT_EQ(yawSign.sign, 1) << "a known sign holds at -10";
    for (int face = 21; face <= 30; ++face) {
        const bool changed = yawSign.vote(disagreeing);
        EXPECT_EQ(changed, face == 30) << "disagreeing face " << face;
        EXPECT_EQ(yawSign.sign, face < 30 ? 1 : -1) << "disagreeing face " << face;
    }
    EXPECT_EQ(yawSign.votes, -20);
}

TEST(WatchYawSign, VotesStayWithin40)
{
    WatchYawSign yawSign;
    // Fifty votes would reach -50 without a limit. The stop at -40 bounds how long an old sign can
    // resist new faces.
    for (int face = 0; face < 50; ++face)
        yawSign.vote(disagreeing);
    EXPECT_EQ(yawSign.votes, -40);
    EXPECT_EQ(yawSign.sign, -1);
    // From -40 the flip back takes 60 agreeing faces, up to +20.
    for (int face = 0; face < 59; ++face)
        EXPECT_FALSE(yawSign.vote(agreeing)) << face;
    EXPECT_TRUE(yawSign.vote(agreeing));
    EXPECT_EQ(yawSign.votes, 20);
    EXPECT_EQ(yawSign.sign, 1);
}

TEST(WatchYawSign, OnlyClearlyTurnedFacesVote)
{
    WatchMeasure head = turned(std::nullopt, 30);
    head.bodyOnly = true;
    struct Case {
        const char* what;
        WatchMeasure m;
        int votes;
    };
    // The limit includes 12 itself and goes by size: 12 votes, while 11.9 and -11.9 do not. A
    // missing angle counts as no vote, not as zero agreement.
    const Case cases[] = {
        {"yaw and turn of 12 the same way", turned(12, 12), 1},
        {"both negative agree", turned(-15, -30), 1},
        {"opposite ways", turned(-15, 30), -1},
        {"yaw under 12", turned(11.9, 30), 0},
        {"turn under 12", turned(30, -11.9), 0},
        {"no yaw", turned(std::nullopt, 30), 0},
        {"no turn", turned(30, std::nullopt), 0},
        {"a body-pose head", head, 0},
    };
    for (const Case& c : cases) {
        WatchYawSign yawSign;
        // A single vote moves the count to 1 at most, far from the 10 that settle a sign.
        EXPECT_FALSE(yawSign.vote(c.m)) << c.what;
        EXPECT_EQ(yawSign.votes, c.votes) << c.what;
    }
}

TEST(WatchYawSign, StoredUnderWatchYawSign)
{
    struct Case {
        const char* what;
        std::optional<QJsonValue> stored;
        int sign;
    };
    // Loading reduces a number to -1, 0 or +1, so -3.5 gives -1. A text isn't converted: "1" gives
    // 0, the same as an absent key.
    const Case cases[] = {
        {"absent", std::nullopt, 0},
        {"+1", QJsonValue(1), 1},
        {"-1", QJsonValue(-1), -1},
        {"0", QJsonValue(0), 0},
        {"a text", QJsonValue(QStringLiteral("1")), 0},
        {"a stray size keeps only its sign", QJsonValue(-3.5), -1},
    };
    for (const Case& c : cases) {
        Defaults defaults;
        if (c.stored)
            defaults.set(QStringLiteral("watchYawSign"), *c.stored);
        EXPECT_EQ(WatchYawSign::load(defaults), c.sign) << c.what;
    }
    Defaults defaults;
    WatchYawSign yawSign;
    // Sets the sign without any votes. The stored value is the bare number -1, so the count isn't
    // kept along with it.
    yawSign.sign = -1;
    yawSign.save(defaults);
    EXPECT_EQ(defaults.object(QStringLiteral("watchYawSign")), QJsonValue(-1));
    EXPECT_EQ(WatchYawSign::load(defaults), -1);
}

}  // namespace
