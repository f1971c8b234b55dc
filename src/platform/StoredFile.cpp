/*
 * Replaces a data file on disk, first renaming the old one out of the way when the caller asks for
 * that. The replace step runs the rename, then the write, and gives up before writing if the
 * rename fails, so the old content survives under one name or the other.
 */
#include "platform/StoredFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString StoredFile::moveAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    return QFile::rename(path, aside) ? aside : QString();
}

bool StoredFile::replace(const QString& path, const QByteArray& data, bool& keepAside, QString& keptAs)
{
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile())
        return false;
    if (keepAside && existing.exists()) {
        const QString aside = moveAside(path);
        if (aside.isEmpty())
            return false;
        keptAs = aside;
    }
    // Cleared once the old file is out of the way, so the next call overwrites directly rather
    // than setting aside data this code wrote.
    keepAside = false;
    return write(path, data);
}

bool StoredFile::write(const QString& path, const QByteArray& data)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Set while the temporary file is still empty, before user data goes in.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write (disk full, size limit) shows in flush(), not always in
    // commit(); a truncated file must never replace the old one.
    if (out.write(data) != data.size() || !out.flush()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}
