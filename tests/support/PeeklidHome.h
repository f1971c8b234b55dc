#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// A home of its own for the copies of the real peeklid a test runs: its own
// runtime folder (so its own single-copy socket) and settings folder, on the
// X server the test runs on.
class PeeklidHome {
public:
    PeeklidHome()
    {
        const QString runtime = dir_.filePath("run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        socket_ = runtime + "/peeklid.socket";
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir_.path());
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
        env.insert("QT_QPA_PLATFORM", "xcb");
    }

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    const QString& socket() const { return socket_; }

    // Runs a launch to its end: its exit status, or -1 when it crashed or hung.
    int launch(const QString& program, const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // What every launch gets; a test adds its own variables.
    QProcessEnvironment env;

private:
    QTemporaryDir dir_;
    QString socket_;
};
