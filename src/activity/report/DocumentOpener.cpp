/*
 * Starts xdg-open as a child process and returns at once. Two signal handlers deliver the outcome
 * later: they share one callback, and each schedules the process object for deletion.
 */
#include "activity/report/DocumentOpener.h"

#include <QCoreApplication>
#include <QProcess>

#include <memory>
#include <utility>

void DocumentOpener::open(const QString& path, std::function<void()> failed)
{
    auto* process = new QProcess(QCoreApplication::instance());
    // Its output is of no use to anyone here.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Told once, whichever of a failed start and a failing exit comes.
    auto report = std::make_shared<std::function<void()>>(std::move(failed));
    // The stored callback is swapped for null before it runs, so a second call finds nothing to
    // do; an empty `failed` is skipped too.
    auto fail = [report] {
        if (auto call = std::exchange(*report, nullptr))
            call();
    };
    // QProcess emits no finished() after a failed start, so that case is handled here; a crash is
    // left to the handler below.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        fail();
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, fail](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status != QProcess::NormalExit || exitCode != 0)
                             fail();
                     });
    process->start(QStringLiteral("xdg-open"), {path});
}
