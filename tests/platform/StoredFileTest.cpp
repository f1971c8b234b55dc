#include "platform/StoredFile.h"

#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
QByteArray contents(const QString& path)
{
    QFile file(path);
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
    ASSERT_TRUE(StoredFile::write(path, "second"));
    const QString two = StoredFile::moveAside(path);
    ASSERT_FALSE(one.isEmpty());
    ASSERT_FALSE(two.isEmpty());
    EXPECT_NE(one, two);
    EXPECT_TRUE(one.startsWith(path + ".unreadable-"));
    EXPECT_EQ(contents(one), "first");
    EXPECT_EQ(contents(two), "second");
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(StoredFile::moveAside(dir.file("missing")).isEmpty());
}
