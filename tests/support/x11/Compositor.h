#pragma once

#include "support/x11/OutsideView.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

// A compositing manager on the test's X server for as long as it lives:
// "picom" (its xrender backend, no configuration file) or "xcompmgr". Ready once
// it owns the screen's compositor selection; stopped, and waited for until it
// let go of it, when it goes.
class Compositor {
public:
    explicit Compositor(const QString& name)
    {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty()) {
            reason_ = name + QStringLiteral(" is not installed");
            return;
        }
        const QStringList arguments = name == QLatin1String("picom")
                                          ? QStringList{"--backend", "xrender", "--config", "/dev/null"}
                                          : QStringList{};
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start(program, arguments);
        if (!process_.waitForStarted(5000) || !waitFor(true)) {
            reason_ = name + QStringLiteral(" did not start compositing");
            stop();
        }
    }
    ~Compositor() { stop(); }
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    bool running() const { return reason_.isEmpty(); }
    const QString& reason() const { return reason_; }

    // Ends the compositor and waits until the screen is no longer composited.
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
        waitFor(false);
    }

private:
    bool waitFor(bool compositing) const
    {
        QElapsedTimer timer;
        timer.start();
        while (view_.compositing() != compositing) {
            if (timer.elapsed() > 5000)
                return false;
            QThread::msleep(10);
        }
        return true;
    }

    OutsideView view_;
    QProcess process_;
    QString reason_;
};
