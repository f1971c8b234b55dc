#pragma once

#include "support/TempDir.h"

#include <QProcess>
#include <QString>

// A real file system of `kilobytes` (a tmpfs) mounted on a fresh folder for one
// test, so writes fail the way they do on a full disk. Mounting needs root (or
// a user namespace); where it is refused, `reason()` says why and the test
// skips. Unmounted when it goes.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes)
    {
        QProcess mount;
        mount.setProcessChannelMode(QProcess::MergedChannels);
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=%1k,mode=0700").arg(kilobytes),
                                              QStringLiteral("tmpfs"), dir_.path()});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
            reason_ = QStringLiteral("no small file system could be mounted (needs root): ") +
                      QString::fromLocal8Bit(mount.readAll()).trimmed() + mount.errorString();
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {dir_.path()});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const QString& reason() const { return reason_; }
    QString file(const QString& name) const { return dir_.file(name); }

private:
    TempDir dir_;
    bool mounted_ = false;
    QString reason_;
};
