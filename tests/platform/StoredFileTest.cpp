/*
 * Exercises StoredFile on real files: replacing content, moving a file aside, running out of
 * space, and paths that are not regular files. After each step the tests read the disk again,
 * because a failed write must leave both the old content and whatever stands at the path
 * untouched.
 */
#include "platform/files/StoredFile.h"

#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
QByteArray contents(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads the same as an empty one, so tests about absence ask
    // QFileInfo::exists instead.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

TEST(StoredFile, WriteReplacesTheFileReadableByItsOwnerOnly)
{
    TempDir dir;
    const QString path = dir.file("data.json");
    ASSERT_TRUE(StoredFile::write(path, "old"));
    ASSERT_TRUE(StoredFile::write(path, "new"));
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST(StoredFile, MoveAsideKeepsEveryUnreadableCopy)
{
    TempDir dir;
    const QString path = dir.file("settings.json");
    ASSERT_TRUE(StoredFile::write(path, "first"));
    const QString one = StoredFile::moveAside(path);
    // The first move left the path free, so this write creates a new file. The second move comes
    // right after the first and still has to find a name of its own, or it would overwrite the
    // first copy.
    ASSERT_TRUE(StoredFile::write(path, "second"));
    const QString two = StoredFile::moveAside(path);
    ASSERT_FALSE(one.isEmpty());
    ASSERT_FALSE(two.isEmpty());
    EXPECT_NE(one, two);
    EXPECT_TRUE(one.startsWith(path + ".unreadable-"));
    EXPECT_EQ(contents(one), "first");
    EXPECT_EQ(contents(two), "second");
    EXPECT_FALSE(QFileInfo::exists(path));
    // With nothing to move, the empty string is the answer.
    EXPECT_TRUE(StoredFile::moveAside(dir.file("missing")).isEmpty());
}

TEST(StoredFile, AWriteThatRunsOutOfSpaceFailsAndKeepsTheOldFile)
{
    SmallDisk disk(64);
    // Where the small disk cannot be mounted the test is skipped, as filling a normal disk is no
    // substitute.
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const QString path = disk.file("activity.json");
    ASSERT_TRUE(StoredFile::write(path, "old"));
    EXPECT_FALSE(StoredFile::write(path, QByteArray(200 * 1024, 'x')));
    EXPECT_EQ(contents(path), "old");
    EXPECT_TRUE(StoredFile::write(path, "new")) << "the space of the failed write is free again";
    EXPECT_EQ(contents(path), "new");
}

TEST(StoredFile, NeverWritesThroughALinkOrIntoAFifo)
{
    TempDir dir;
    const QString other = dir.file("other.txt");
    ASSERT_TRUE(StoredFile::write(other, "someone else's"));
    const QString nowhere = dir.file("nowhere.txt");
    const QString linked = dir.file("linked.json");
    // An ordinary creating open would follow this link and create nowhere.txt, which is why its
    // absence is checked at the end.
    const QString dangling = dir.file("dangling.json");
    const QString fifo = dir.file("fifo.json");
    ASSERT_TRUE(QFile::link(other, linked));
    ASSERT_TRUE(QFile::link(nowhere, dangling));
    // Opening a FIFO for writing normally blocks until a reader comes, so a write that did not
    // refuse it could hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    for (const QString& path : {linked, dangling, fifo}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(StoredFile::write(path, "ours"));
        bool keepAside = true;
        QString keptAs;
        // Even with keepAside set, replace moves none of these aside, and keptAs stays empty to
        // say so.
        EXPECT_FALSE(StoredFile::replace(path, "ours", keepAside, keptAs));
        EXPECT_TRUE(keptAs.isEmpty());
        // exists() follows links and is false for the dangling one, so isSymLink() has to be asked
        // as well.
        EXPECT_TRUE(QFileInfo(path).isSymLink() || QFileInfo(path).exists()) << "left where it was";
    }
    EXPECT_EQ(contents(other), "someone else's");
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}
