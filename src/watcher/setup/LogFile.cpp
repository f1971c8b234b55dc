#include "watcher/setup/LogFile.h"

#include "platform/files/OwnerOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kStampLength = 13; // "HH:mm:ss.SSS "

// The wall-clock time of day in the local time zone, formatted straight into
// the line without any temporary text.
void appendStamp(std::string& line)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[kStampLength + 1];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d ", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(now.tv_nsec / 1000000));
    line.append(stamp, kStampLength);
}

} // namespace

QString LogFile::standardPath()
{
    // The XDG rule: a relative $XDG_STATE_HOME is to be ignored.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/peeklid/watch.log");
}

std::shared_ptr<LogFile> LogFile::open(const QString& path) { return std::make_shared<LogFile>(path); }

LogFile::LogFile(const QString& path)
{
    if (!OwnerOnlyFolder::make(QFileInfo(path).absolutePath()))
        return;
    // Created owner-only from the start rather than narrowed afterwards, so the
    // file is never readable by others, not even for a moment. Never through a
    // link, and without waiting: a FIFO put there would block the opening
    // until a reader comes.
    fd_ = ::open(QFile::encodeName(path).constData(),
                 O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, S_IRUSR | S_IWUSR);
    if (fd_ < 0)
        return;
    // Only a plain file is the log: a FIFO or a device is left alone.
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    ::fcntl(fd_, F_SETFL, O_APPEND);
    ::fchmod(fd_, S_IRUSR | S_IWUSR);
}

LogFile::~LogFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void LogFile::write(std::string_view text)
{
    if (fd_ < 0)
        return;
    std::lock_guard lock(mutex_);
    line_.clear();
    appendStamp(line_);
    line_.append(text);
    line_.push_back('\n');
    // One write per line as a rule: with O_APPEND the line lands whole at the end, also
    // when another program appends to the same file. A failed write is dropped.
    const char* data = line_.data();
    size_t left = line_.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<size_t>(written);
    }
}

void LogFile::write(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    write(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}
