/*
 * Checks the made-up prints that stand for scene identities: how far apart they lie, and which
 * face a crop is matched to. Distances are taken between prints asked for by identity index and
 * print number, where the index is the place in the list handed to the constructor. The last test
 * goes through the printer's own interface instead, with face boxes set beforehand.
 */
#include "watcher/scenes/runner/script/ScenePrinter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both prints must be comparable, as the optional result is read unchecked.
float distance(const FeaturePrint& a, const FeaturePrint& b)
{
    return *FeaturePrint::distance(a, b);
}

SceneScript::Identity identity(const char* name, double spread, const char* like = nullptr, double distance = 0)
{
    SceneScript::Identity i;
    i.name = QString::fromUtf8(name);
    i.spread = spread;
    if (like)
        i.like = QString::fromUtf8(like);
    i.distance = distance;
    return i;
}

}  // namespace

TEST(ScenePrinter, IdentitiesLieAtTheirScriptedDistances)
{
    const std::vector<SceneScript::Identity> identities{identity("you", 0.2), identity("twin", 0, "you", 0.5),
                                                        identity("other", 0)};
    const ScenePrinter printer(identities);
    EXPECT_NEAR(distance(printer.printOf(0, 0), printer.printOf(0, 1)), 0.2, 1e-5) << "the spread";
    // There are 16 spread axes, 48 to 63, so print 16 uses the same one as print 0.
    EXPECT_NEAR(distance(printer.printOf(0, 0), printer.printOf(0, 16)), 0, 1e-6) << "the spread axes come round";
    EXPECT_NEAR(distance(printer.printOf(1, 0), printer.printOf(1, 3)), 0, 1e-6);
    // The twin's centre is 0.5 from the user's; each print of the user lies
    // 0.2 / √2 beside that centre.
    EXPECT_NEAR(distance(printer.printOf(0, 0), printer.printOf(1, 0)), std::sqrt(0.25 + 0.02), 1e-5);
    // Two centres of their own sit 10 out on different axes, √200 or about 14.14 apart.
    EXPECT_GT(distance(printer.printOf(0, 0), printer.printOf(2, 0)), 14);
}

TEST(ScenePrinter, EachLinkOfALongChainOfLikesLiesItsDistanceFromTheLast)
{
    std::vector<std::string> names;
    for (int i = 0; i < 10000; ++i)
        names.push_back("i" + std::to_string(i));
    std::vector<SceneScript::Identity> identities;
    // Listed from the far end of the chain, so each asks for a centre not made yet.
    for (int i = 9999; i > 0; --i)
        identities.push_back(identity(names[size_t(i)].c_str(), 0, names[size_t(i) - 1].c_str(), 0.65));
    identities.push_back(identity("i0", 0));
    const ScenePrinter printer(identities);
    // The list runs backwards, so neighbours in it are linked. Each link adds 0.65 on a single
    // axis; the tolerance allows for float rounding, as coordinates grow to about 271.
    for (size_t i : {size_t(0), size_t(5000), size_t(9997)})
        EXPECT_NEAR(distance(printer.printOf(i, 0), printer.printOf(i + 1, 0)), 0.65, 1e-4) << i;
    // The links reuse 24 axes and always add, so the ends drift apart and never cancel out.
    EXPECT_GT(distance(printer.printOf(0, 0), printer.printOf(9999, 0)), 0.65);
}

TEST(ScenePrinter, PrintsTheFaceThatBestCoversTheCrop)
{
    const std::vector<SceneScript::Identity> identities{identity("a", 0), identity("b", 0)};
    ScenePrinter printer(identities);
    // The boxes overlap between x 0.35 and 0.4, so the first crop touches both faces. It scores
    // about 0.83 with the first and 0.16 with the second.
    printer.setFaces({{QRectF(0.2, 0.2, 0.2, 0.2), 0}, {QRectF(0.35, 0.2, 0.2, 0.2), 1}});
    // The pixels play no part in the match; only the boxes do.
    const auto frame = VideoFrame::filled(64, 36, 90);
    EXPECT_EQ(printer.print(*frame, QRectF(0.19, 0.19, 0.22, 0.22), false)->values, printer.printOf(0, 0).values);
    EXPECT_EQ(printer.print(*frame, QRectF(0.34, 0.19, 0.22, 0.22), true)->values, printer.printOf(1, 0).values);
    // A face must overlap the crop by more than zero to be chosen.
    EXPECT_FALSE(printer.print(*frame, QRectF(0.8, 0.8, 0.1, 0.1), false)) << "no face there";
}
