// The scenes whose faces are real: photos of the fixtures printed by the real
// face printer. Skipped, saying why, where the face models are not installed.
#include "watcher/scenes/runner/script/SceneError.h"
#include "watcher/scenes/runner/SceneOutcome.h"
#include "watcher/scenes/runner/script/SceneReader.h"
#include "watcher/scenes/runner/photos/ScenePhotoPrinter.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <cstdio>

namespace {

QStringList photoScenes()
{
    const QDir dir(QStringLiteral(PEEKLID_SCENES "/photos"));
    QStringList files;
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

// The least and largest distance from any of `to` to any of `from`.
std::pair<double, double> range(const std::vector<FeaturePrint>& from, const std::vector<FeaturePrint>& to)
{
    double low = 1e9, high = 0;
    for (const FeaturePrint& a : from)
        for (const FeaturePrint& b : to)
            if (const auto d = FeaturePrint::distance(a, b)) {
                low = std::min(low, double(*d));
                high = std::max(high, double(*d));
            }
    return {low, high};
}

}  // namespace

TEST(ScenePhotos, EveryExpectationOfTheRealFacesHolds)
{
    ScenePhotoPrinter printer;
    if (!printer.available())
        GTEST_SKIP() << "the face models are missing (run tools/setup/models.sh): real-print scenes not played";
    ScenePhotoPrinter::install();
    const QStringList files = photoScenes();
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SceneScript script;
        try {
            script = SceneReader::readFile(file);
        } catch (const SceneError& error) {
            ADD_FAILURE() << error.what();
            continue;
        }
        // How far the analyses' prints of each face lie from the user's profile.
        std::vector<FeaturePrint> profile;
        for (const SceneScript::Identity& identity : script.identities)
            if (identity.photo && identity.profile)
                profile = printer.prints(*identity.photo).profile;
        for (const SceneScript::Identity& identity : script.identities) {
            if (!identity.photo || profile.empty())
                continue;
            const ScenePhotos::Prints prints = printer.prints(*identity.photo);
            const auto near = range(profile, prints.near);
            const auto far = range(profile, prints.far);
            std::printf("%s: %s to the profile: near %.3f…%.3f, far %.3f…%.3f\n",
                        qPrintable(QFileInfo(file).fileName()), qPrintable(identity.name), near.first, near.second,
                        far.first, far.second);
        }
        const SceneOutcome outcome = SceneOutcome::of(script);
        EXPECT_TRUE(outcome.held) << outcome.lines.join('\n').toStdString();
        std::printf("%s\n", qPrintable(outcome.lines.join('\n')));
    }
}
