/*
 * Runs LogFile against real files in temporary folders and then asks the file system what came of
 * it: the lines written, the permission bits, and the descriptors still open. Lines are read back
 * with `linesOf`, and `textOf` takes off the time stamp so that texts can be compared exactly. The
 * descriptor count reads /proc/self/fd and so needs Linux. The umask and the environment belong to
 * the whole process, so tests that change them put them back or use a scoped helper.
 */
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "watcher/setup/LogFile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTime>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A file that can't be opened gives no lines at all, while an empty one gives a single empty line.
QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The last line end is cut off before splitting: "a\nb\n" would otherwise count as three
    // lines, the third one empty.
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// The text after the time stamp, or a marker when the line has no proper stamp.
QString textOf(const QString& line)
{
    // "12:34:56.789 camera: started" gives "camera: started". A line without a full stamp comes
    // back inside the marker, so it fails the comparison and shows itself in the message.
    static const QRegularExpression stamped(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d (.*)$"));
    const auto match = stamped.match(line);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("<unstamped: %1>").arg(line);
}

// Follows links, so a link gives the mode of its target. The mask drops the file type, 0100600
// becoming 0600, and a path that can't be examined gives 0.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// How many of this process's descriptors are open on `path`.
int descriptorsOn(const QString& path)
{
    // The entries in /proc/self/fd point to resolved paths, so a temporary folder reached through
    // a link would match nothing without this.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        count += fd.symLinkTarget() == target;
    return count;
}

TEST(LogFile, LinesAreAppendedAcrossTwoRuns)
{
    TempDir dir;
    // Neither folder exists yet, so opening the log has to create both.
    const QString path = dir.file(QStringLiteral("state/peeklid/watch.log"));
    {
        auto log = LogFile::open(path);
        ASSERT_TRUE(log->isOpen());
        log->write("camera: started");
        log->write(QStringLiteral("judge: looking on the built-in screen \u2192 blur"));
    }
    {
        // The first holder went out of scope above, so this is a fresh open of an existing file,
        // which must add to it and not empty it.
        auto log = LogFile::open(path);
        log->write("camera: started again");
    }
    const QStringList lines = linesOf(path);
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(textOf(lines[0]), "camera: started");
    EXPECT_EQ(textOf(lines[1]), QStringLiteral("judge: looking on the built-in screen \u2192 blur"));
    EXPECT_EQ(textOf(lines[2]), "camera: started again");
}

TEST(LogFile, FileAndFolderAreOwnerOnly)
{
    TempDir dir;
    const QString folder = dir.file(QStringLiteral("peeklid"));
    const QString path = folder + QStringLiteral("/watch.log");
    {
        // With no umask nothing is taken off the modes asked for, so 0600 and 0700 can only come
        // from LogFile itself.
        const ::mode_t old = ::umask(0);
        LogFile log(path);
        ::umask(old);
        EXPECT_EQ(modeOf(path), 0600u);
        EXPECT_EQ(modeOf(folder), 0700u);
    }

    // A file and folder left wider open by someone else are narrowed.
    ::chmod(QFile::encodeName(path).constData(), 0644);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    LogFile log(path);
    EXPECT_TRUE(log.isOpen());
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(LogFile, ALogThatCannotBeOpenedWritesNothingAndHarmsNothing)
{
    TempDir dir;
    QFile blocker(dir.file(QStringLiteral("peeklid")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QDir().mkpath(dir.file(QStringLiteral("folder/watch.log")));

    for (const QString& path : {dir.file(QStringLiteral("peeklid/watch.log")), // its folder is a file
                                dir.file(QStringLiteral("folder/watch.log"))}) { // the log is a folder
        // Even a failed open returns an object that can be written to, so callers need not ask
        // `isOpen` first.
        auto log = LogFile::open(path);
        EXPECT_FALSE(log->isOpen()) << path.toStdString();
        log->write("nowhere to go");
        log->write(QStringLiteral("nor this"));
    }
    EXPECT_EQ(blocker.size(), 0);
}

TEST(LogFile, OnlyAPlainFileIsTheLogNeverALinkOrAFifo)
{
    TempDir dir;
    const QString notes = dir.file(QStringLiteral("notes.txt"));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine\n");
    }
    ::chmod(QFile::encodeName(notes).constData(), 0644);
    const QString fifo = dir.file(QStringLiteral("fifo/watch.log"));
    QDir().mkpath(dir.file(QStringLiteral("fifo")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(dir.file(QStringLiteral("linked")));
    QDir().mkpath(dir.file(QStringLiteral("dangling")));
    const QString linked = dir.file(QStringLiteral("linked/watch.log"));
    const QString dangling = dir.file(QStringLiteral("dangling/watch.log"));
    const QString nowhere = dir.file(QStringLiteral("nowhere.txt"));
    ASSERT_TRUE(QFile::link(notes, linked));
    // Opening through this link with permission to create would make nowhere.txt, which the last
    // check rules out.
    ASSERT_TRUE(QFile::link(nowhere, dangling));

    struct Case {
        const char* what;
        QString path;
        bool reader;
    };
    const Case cases[] = {
        {"a link to another file", linked, false},
        {"a link to nothing yet", dangling, false},
        {"a FIFO nobody reads", fifo, false},
        {"a FIFO with a reader that goes away", fifo, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening a FIFO for writing without blocking fails by itself while nobody reads. With a
        // reader it succeeds, so that case is refused only if the kind of file is looked at. The
        // reader doesn't block either, or it would wait here for a writer.
        const int reader = c.reader ? ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK) : -1;
        auto log = LogFile::open(c.path);
        EXPECT_FALSE(log->isOpen());
        if (reader >= 0)
            ::close(reader);
        // With the reader gone, a write into the FIFO would raise SIGPIPE, which by default ends
        // the process.
        log->write("nowhere to go");
    }
    EXPECT_EQ(linesOf(notes), QStringList{QStringLiteral("mine")});
    // Narrowing the mode must not reach through the link either: 0644 would have become 0600.
    EXPECT_EQ(modeOf(notes), 0644u);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST(LogFile, TheFileClosesWhenTheLastHolderLetsGo)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("watch.log"));
    auto watcherSide = LogFile::open(path);
    // Copies the handle and not the file: two holders share one descriptor.
    auto frameSide = watcherSide;
    EXPECT_EQ(descriptorsOn(path), 1);

    watcherSide.reset();
    frameSide->write("wink: left");
    EXPECT_EQ(descriptorsOn(path), 1) << "still held by the frame side";
    frameSide.reset();
    EXPECT_EQ(descriptorsOn(path), 0);

    const QStringList lines = linesOf(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(textOf(lines[0]), "wink: left");
}

TEST(LogFile, LinesFromSeveralThreadsNeverInterleave)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("watch.log"));
    auto log = LogFile::open(path);
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([log, t] {
            // Each writer has its own copy of the handle and writes without any locking here, so
            // keeping lines whole is left to LogFile.
            for (int i = 0; i < kLines; ++i)
                log->write(QStringLiteral("writer %1 line %2 %3").arg(t).arg(i).arg(QString(40, QLatin1Char('x'))));
        });
    for (auto& writer : writers)
        writer.join();

    // `log` is still held here, so the lines must have reached the file without waiting for it to
    // close.
    const QStringList lines = linesOf(path);
    ASSERT_EQ(lines.size(), kThreads * kLines);
    // The line number due next from each writer. Writers may mix in any order, but a lost, doubled
    // or swapped line of one writer breaks its count.
    std::vector<int> next(kThreads, 0);
    // Anchored at both ends, so a line cut short or run into another doesn't match. The single
    // digit for the writer is enough for up to ten threads.
    static const QRegularExpression shape(QStringLiteral("^writer (\\d) line (\\d+) x{40}$"));
    for (const QString& line : lines) {
        const auto match = shape.match(textOf(line));
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        const int t = match.captured(1).toInt();
        EXPECT_EQ(match.captured(2).toInt(), next[t]++) << "each writer's lines in its order";
    }
}

// Another time zone for one test.
class ScopedZone {
public:
    // The old value is taken before it is overwritten, and `tzset` makes the C library take up the
    // new one.
    explicit ScopedZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedZone()
    {
        // An empty TZ is not the same as none, so a variable that was not set is removed again.
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    QByteArray old_;
};

TEST(LogFile, TheStampIsTheLocalTimeOfDay)
{
    // A zone far from UTC with a quarter-hour offset, so a UTC stamp would show.
    ScopedZone zone("XYZ-5:45");
    TempDir dir;
    const QString path = dir.file(QStringLiteral("watch.log"));
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // The only holder is a temporary, so the file is closed by the end of this statement.
    LogFile::open(path)->write("now");
    const QDateTime after = QDateTime::currentDateTimeUtc();

    const QStringList lines = linesOf(path);
    ASSERT_EQ(lines.size(), 1);
    const QTime stamp = QTime::fromString(lines[0].left(12), QStringLiteral("HH:mm:ss.zzz"));
    ASSERT_TRUE(stamp.isValid()) << lines[0].toStdString();
    // In a POSIX zone a minus sign means east of UTC, so local time is ahead by 345 minutes, or
    // 20700 seconds.
    const int offset = (5 * 60 + 45) * 60;
    // QTime wraps at midnight: 20:00 UTC becomes 01:45. The millisecond of slack on each side
    // allows for rounding in the stamp.
    const QTime from = before.time().addSecs(offset).addMSecs(-1);
    const QTime to = after.time().addSecs(offset).addMSecs(1);
    // Allow for midnight falling between the two readings.
    EXPECT_TRUE(from <= to ? stamp >= from && stamp <= to : stamp >= from || stamp <= to)
        << lines[0].toStdString() << " not within " << from.toString().toStdString() << "..."
        << to.toString().toStdString();
}

TEST(LogFile, StandardPathIsInTheXdgStateFolder)
{
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv state("XDG_STATE_HOME", "/var/state-of-mine");
        EXPECT_EQ(LogFile::standardPath(), "/var/state-of-mine/peeklid/watch.log");
    }
    {
        // A relative XDG_STATE_HOME is passed over, and the path falls back to .local/state under
        // HOME.
        ScopedEnv state("XDG_STATE_HOME", "relative/state");
        EXPECT_EQ(LogFile::standardPath(), "/home/someone/.local/state/peeklid/watch.log");
    }
    ScopedEnv state("XDG_STATE_HOME", QByteArray());
    EXPECT_EQ(LogFile::standardPath(), "/home/someone/.local/state/peeklid/watch.log");
}

} // namespace
