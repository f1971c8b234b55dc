// peeklid-scene [--log] FILE.json…: plays each scene against the watcher and
// prints one line per expectation; with --log, each run's watch log follows.
// Exit status 0 when every expectation held, 1 when some did not, 2 when a
// file could not be read as a scene.

#include "watcher/scenes/runner/script/SceneError.h"
#include "watcher/scenes/runner/SceneOutcome.h"
#include "watcher/scenes/runner/script/SceneReader.h"
#include "watcher/scenes/runner/photos/ScenePhotoPrinter.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Nothing is drawn: the covers are fakes.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    const bool log = files.removeAll(QStringLiteral("--log")) > 0;
    if (files.isEmpty()) {
        std::fputs("usage: peeklid-scene [--log] FILE.json…\n", stderr);
        return 2;
    }
    // Scenes of real faces print them with the face models, loaded on the first.
    ScenePhotoPrinter::install();
    bool broken = false;
    bool held = true;
    for (const QString& file : files) {
        try {
            const SceneOutcome outcome = SceneOutcome::of(SceneReader::readFile(file), log);
            for (const QString& line : outcome.lines)
                std::printf("%s\n", line.toUtf8().constData());
            held = held && outcome.held;
        } catch (const SceneError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            broken = true;
        }
    }
    std::fflush(stdout);
    return broken ? 2 : held ? 0 : 1;
}
