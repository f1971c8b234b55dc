#include "watcher/scenes/runner/script/SceneError.h"
#include "watcher/scenes/runner/SceneOutcome.h"
#include "watcher/scenes/runner/script/SceneReader.h"

#include <gtest/gtest.h>

#include <QDir>

#include <iostream>

namespace {

std::vector<std::string> sceneFiles()
{
    std::vector<std::string> files;
    // The scenes of the folder, and those of people far from the camera.
    for (const QString& folder : {QString(), QStringLiteral("far")}) {
        const QDir dir(QStringLiteral(PEEKLID_SCENES) + QLatin1Char('/') + folder);
        for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
            files.push_back(dir.filePath(name).toStdString());
    }
    return files;
}

std::string testName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = QFileInfo(QString::fromStdString(info.param)).completeBaseName().toStdString();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

}  // namespace

class SceneFile : public testing::TestWithParam<std::string> {};

// Every scene of the folder; a scene marked pending that does not hold yet is
// skipped with its report, so the suite stays green while the watcher grows.
TEST_P(SceneFile, EveryExpectationHolds)
{
    SceneScript script;
    try {
        script = SceneReader::readFile(QString::fromStdString(GetParam()));
    } catch (const SceneError& error) {
        FAIL() << error.what();
    }
    const SceneOutcome outcome = SceneOutcome::of(script);
    const std::string report = outcome.lines.join('\n').toStdString();
    if (!outcome.held && !script.pending.isEmpty())
        GTEST_SKIP() << "pending: " << script.pending.toStdString() << '\n' << report;
    if (outcome.held && !script.pending.isEmpty())
        std::cout << "holds now, though marked pending: " << GetParam() << '\n';
    EXPECT_TRUE(outcome.held) << report;
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneFile, testing::ValuesIn(sceneFiles()), testName);
