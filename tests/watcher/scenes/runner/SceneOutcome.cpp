/*
 * Plays the script once per sensitivity and checks each expectation against that run's record,
 * gathering the report lines and one verdict for all runs.
 */
#include "watcher/scenes/runner/SceneOutcome.h"

#include "watcher/scenes/runner/SceneRun.h"

#include <QFileInfo>

SceneOutcome SceneOutcome::of(const SceneScript& script, bool log)
{
    SceneOutcome outcome;
    const QString file = QFileInfo(script.file).fileName();
    for (const WatchSensitivity sensitivity : script.settings.sensitivities) {
        const SceneRecord record = SceneRun::run(script, sensitivity, log);
        for (const SceneScript::Expect& expect : script.expects) {
            const SceneCheck check = SceneCheck::of(expect, script, record);
            // One failure settles the verdict, yet later checks still run and get their lines.
            // With nothing to check it stays true.
            outcome.held = outcome.held && check.held;
            outcome.lines << QStringLiteral("%1 %2 [%3] %4: %5")
                                 .arg(check.held ? QStringLiteral("held  ") : QStringLiteral("FAILED"), file,
                                      WatchSensitivityInfo::name(sensitivity), check.expected, check.measured);
        }
        for (const QString& line : record.log)
            outcome.lines << QStringLiteral("    ") + line;
    }
    return outcome;
}
