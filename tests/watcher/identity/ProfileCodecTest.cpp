/*
 * Checks the byte layout of a stored profile, its round trip through encode and decode, and which
 * data decode refuses. The tests build prints by hand with the Prints helpers, write them through
 * `encoded`, and read them back for a wanted revision. Damaged profiles are made by altering
 * copies of one good encoding, so a case differs from readable data in one known way.
 */
#include "watcher/identity/prints/ProfileCodec.h"

#include "watcher/identity/Prints.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

using Status = ProfileCodec::Decoded::Status;

QByteArray encoded(int revision, const std::vector<FeaturePrint>& prints)
{
    std::vector<const FeaturePrint*> pointers;
    // By reference, because the address taken must be that of the caller's element, which outlives
    // the call to encode.
    for (const FeaturePrint& print : prints)
        pointers.push_back(&print);
    return ProfileCodec::encode(revision, pointers);
}

TEST(ProfileCodec, AHeaderThenLittleEndianFloats)
{
    const QByteArray data = encoded(3, {Prints::scalar(1.5f, 3), Prints::scalar(-2.0f, 3)});
    // An ASSERT, since the reads below go to fixed offsets up to byte 28 and must not run on
    // shorter data.
    ASSERT_EQ(data.size(), 20 + 2 * 4);
    EXPECT_EQ(data.left(8), QByteArray("PKLPRINT"));
    EXPECT_EQ(qFromLittleEndian<uint32_t>(data.constData() + 8), 1u) << "format version";
    EXPECT_EQ(qFromLittleEndian<uint32_t>(data.constData() + 12), 3u) << "revision";
    EXPECT_EQ(qFromLittleEndian<uint32_t>(data.constData() + 16), 1u) << "numbers in a print";
    // 1.5f is 0x3FC00000: its low byte comes first.
    EXPECT_EQ(data.mid(20, 4), QByteArray::fromHex("0000c03f"));
    EXPECT_EQ(data.mid(24, 4), QByteArray::fromHex("000000c0"));
}

TEST(ProfileCodec, PrintsComeBackInOrder)
{
    const std::vector<FeaturePrint> prints = {Prints::corner(0), Prints::beside(Prints::corner(1), 0.25f),
                                              Prints::corner(2)};
    const auto decoded = ProfileCodec::decode(encoded(1, prints), 1);
    ASSERT_EQ(decoded.status, Status::prints);
    ASSERT_EQ(decoded.prints.size(), 3u);
    for (size_t i = 0; i < prints.size(); ++i) {
        EXPECT_EQ(decoded.prints[i].values, prints[i].values);
        EXPECT_EQ(decoded.prints[i].revision, 1);
    }
    // A profile without prints is still a valid one: its status is `prints` with an empty list,
    // not `unreadable`.
    const auto empty = ProfileCodec::decode(encoded(1, {}), 1);
    EXPECT_EQ(empty.status, Status::prints);
    EXPECT_TRUE(empty.prints.empty());
}

// The first print has revision 1 and one number. The second differs in revision, the third in
// length (32 numbers), so one print remains.
TEST(ProfileCodec, OnlyPrintsOfTheRevisionAndLengthOfTheFirstAreWritten)
{
    const auto decoded =
        ProfileCodec::decode(encoded(1, {Prints::scalar(1), Prints::scalar(2, 2), Prints::corner(0)}), 1);
    ASSERT_EQ(decoded.status, Status::prints);
    ASSERT_EQ(decoded.prints.size(), 1u);
    EXPECT_EQ(decoded.prints[0].values, std::vector<float>{1});
}

TEST(ProfileCodec, AnotherRevisionGivesNoPrints)
{
    // The print itself has revision 2 as well, so that it is written and the refusal comes from
    // the reader wanting 1.
    const auto decoded = ProfileCodec::decode(encoded(2, {Prints::corner(0, 2)}), 1);
    EXPECT_EQ(decoded.status, Status::otherRevision);
    EXPECT_TRUE(decoded.prints.empty());
}

TEST(ProfileCodec, WhatIsNotASoundProfileIsUnreadable)
{
    // 20 header bytes and two prints of 32 floats make 276 bytes. Dropping 64 leaves one print and
    // a half.
    const QByteArray good = encoded(1, {Prints::corner(0), Prints::corner(1)});
    QByteArray foreignMagic = good;
    foreignMagic[0] = 'X';
    QByteArray newer = good;
    qToLittleEndian<uint32_t>(2, newer.data() + 8);
    QByteArray hugeLength = good;
    qToLittleEndian<uint32_t>(ProfileCodec::maxLength + 1, hugeLength.data() + 16);
    QByteArray emptyWithData = encoded(1, {});
    emptyWithData.append(4, '\0');
    QByteArray notANumber = good;
    const float nan = std::nanf("");
    // Offset 24 is the second number of the first print; data() detaches the copy, so `good` stays
    // intact.
    std::memcpy(notANumber.data() + 24, &nan, 4);
    struct Case {
        const char* what;
        QByteArray data;
    };
    const Case cases[] = {
        {"nothing", QByteArray()},
        {"a short header", good.left(19)},
        {"a foreign file", foreignMagic},
        {"a newer format", newer},
        {"a print cut short", good.chopped(1)},
        {"a missing print's half", good.chopped(64)},
        {"a length beyond any model", hugeLength},
        {"numbers after an empty profile", emptyWithData},
        {"a number that is not finite", notANumber},
        {"a JSON file", QByteArray(R"({"prints": []})")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProfileCodec::decode(c.data, 1).status, Status::unreadable) << c.what;
}

}  // namespace
