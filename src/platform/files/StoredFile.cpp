#include "platform/files/StoredFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

// Whether something other than a plain file stands at `path`: a folder, a
// device, a FIFO, or a symbolic link, whose target is never ours to write.
bool holdsOtherThanAFile(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode);
}

} // namespace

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
    if (holdsOtherThanAFile(path))
        return false;
    if (keepAside && QFileInfo::exists(path)) {
        const QString aside = moveAside(path);
        if (aside.isEmpty())
            return false;
        keptAs = aside;
    }
    keepAside = false;
    return write(path, data);
}

bool StoredFile::write(const QString& path, const QByteArray& data)
{
    // QSaveFile would write through a link to its target.
    if (holdsOtherThanAFile(path))
        return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write (disk full, size limit) shows in flush(), not always in
    // commit(); a truncated file must never replace the old one.
    if (out.write(data) != data.size() || !out.flush()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}
