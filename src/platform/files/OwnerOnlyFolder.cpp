#include "platform/files/OwnerOnlyFolder.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool OwnerOnlyFolder::make(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    // Narrowed through the folder itself, so a link put in its place is never followed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return true;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::fchmod(fd, info.st_mode & S_IRWXU);
    ::close(fd);
    return true;
}
