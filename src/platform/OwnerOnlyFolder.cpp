/*
 * Makes the folder with mkpath(), which also succeeds when it already exists, then sets its
 * permissions.
 */
#include "platform/OwnerOnlyFolder.h"

#include <QDir>
#include <QFile>

bool OwnerOnlyFolder::make(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}
