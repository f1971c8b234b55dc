/*
 * Runs OwnerOnlyFolder::make on real folders below a temporary directory and reads the permission
 * bits back from the file system. A table covers folders that make creates or narrows, and a
 * second test gives it a symbolic link.
 */
#include "platform/files/OwnerOnlyFolder.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path)
{
    // Masking with 07777 drops the file type bits, so the result compares with plain modes such as
    // 0700. If stat fails, info stays zeroed and the mode is 0.
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

} // namespace

TEST(OwnerOnlyFolder, NarrowsToTheOwnerWithoutAddingToTheOwnersRights)
{
    struct Case {
        const char* what;
        mode_t before; // 0: the folder does not exist yet
        mode_t after;
    };
    const Case cases[] = {
        {"a new folder", 0, 0700},
        {"one open to everyone", 0777, 0700},
        {"one the owner made read-only", 0555, 0500},
        {"an owner-only one", 0700, 0700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const QString folder = dir.file("data/peeklid");
        if (c.before) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ::chmod(QFile::encodeName(folder).constData(), c.before);
        }
        EXPECT_TRUE(OwnerOnlyFolder::make(folder));
        // An existing folder only loses bits: 0555 & 0700 is 0500, so the owner's missing write
        // bit is not added.
        EXPECT_EQ(modeOf(folder), c.after);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
}

TEST(OwnerOnlyFolder, ALinkedFolderAndItsTargetAreLeftAsTheyAre)
{
    TempDir dir;
    const QString target = dir.file("shared");
    ASSERT_TRUE(QDir().mkpath(target));
    ::chmod(QFile::encodeName(target).constData(), 0755);
    const QString link = dir.file("peeklid");
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(OwnerOnlyFolder::make(link));
    // stat follows links, so a change made through the link would show here.
    EXPECT_EQ(modeOf(target), 0755u);
}
