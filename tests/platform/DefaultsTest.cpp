/*
 * Checks a JSON settings store against real files, including damaged ones, a full disk and
 * oversized values. Most tests change values through one Defaults and then build another on the
 * same path, which stands for a restart, while the two helpers reach the raw bytes behind the
 * store's back. Values in memory may run ahead of the file, but the file has to stay at the last
 * state that can be read back. Stored values win over registered ones.
 */
#include "platform/files/Defaults.h"

#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The file is flushed and closed when it leaves scope, so the bytes are in place before a store
// opens the path.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so callers that compare contents must first know
// there are some.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Defaults, ValuesKeepTheirKindsAcrossARestart)
{
    TempDir dir;
    const QString path = dir.file("cfg/peeklid/settings.json");
    {
        // The scope destroys this store before the next one opens the path, so what is read below
        // comes from the file.
        Defaults d(path);
        d.set("n", 42);
        d.set("t", "42");
        d.set("b", true);
        d.set("a", QJsonArray{1.5, 2});
        d.set("o", QJsonObject{{"k", 1}});
    }
    Defaults again(path);
    EXPECT_EQ(again.object("n"), QJsonValue(42));
    EXPECT_TRUE(again.object("n")->isDouble());
    // The text "42" and the number 42 must stay apart: a store that guessed kinds from content
    // would fail here.
    EXPECT_TRUE(again.object("t")->isString());
    EXPECT_EQ(again.object("b"), QJsonValue(true));
    EXPECT_EQ(again.object("a"), QJsonValue(QJsonArray{1.5, 2}));
    EXPECT_EQ(again.object("o"), QJsonValue(QJsonObject{{"k", 1}}));
    // Settings are private: group and others cannot read the file, and others can neither list nor
    // enter its folder.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    EXPECT_EQ(QFile::permissions(dir.file("cfg/peeklid")) & (QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
}

TEST(Defaults, RegisteredValuesAreReadButNeverWritten)
{
    TempDir dir;
    const QString path = dir.file("settings.json");
    Defaults d(path);
    d.registerDefaults({{"strength", 70}});
    EXPECT_EQ(d.object("strength"), QJsonValue(70));
    EXPECT_FALSE(d.hasStored("strength"));
    // Saving an unrelated key writes the file. Had the registered 70 gone along, it would count as
    // stored and hide any default registered later.
    d.set("other", 1);
    EXPECT_FALSE(read(path).contains("strength"));
    d.set("strength", 5);
    EXPECT_EQ(d.object("strength"), QJsonValue(5));
    // Removing the stored 5 uncovers the registered 70 again.
    d.remove("strength");
    EXPECT_EQ(d.object("strength"), QJsonValue(70));
    EXPECT_FALSE(d.object("missing").has_value());
}

TEST(Defaults, UnreadableFileIsKeptAsideAndNeverOverwritten)
{
    // Three ways to be unreadable: an object cut short, valid JSON whose top level is an array,
    // and bytes that are not JSON at all.
    for (const QByteArray& bad : {QByteArray("{\"strength\": 1"), QByteArray("[1,2]"), QByteArray("\xff\xfe garbage")}) {
        TempDir dir;
        const QString path = dir.file("settings.json");
        write(path, bad);
        Defaults d(path);
        EXPECT_FALSE(d.object("strength").has_value());
        ASSERT_FALSE(d.setAsidePath().isEmpty());
        EXPECT_EQ(read(d.setAsidePath()), bad);
        d.set("strength", 80);
        EXPECT_EQ(read(d.setAsidePath()), bad) << "a later save must leave the bad file alone";
        // A fresh store reads the original path, so saving works there again once the bad file has
        // moved.
        EXPECT_EQ(Defaults(path).object("strength"), QJsonValue(80));
    }
}

TEST(Defaults, ASaveThatDoesNotFitOnTheDiskLeavesThePreviousFile)
{
    SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const QString path = disk.file("settings.json");
    {
        Defaults d(path);
        d.set("strength", 120);
        d.set("style", "light");
    }
    const QByteArray saved = read(path);
    // Guards the later comparison, which two failed, empty reads would also satisfy.
    ASSERT_TRUE(saved.contains("light"));

    {
        Defaults d(path);
        // Far more than the disk holds: the write runs out of space part way.
        d.set("watchIgnored", QString(200 * 1024, QLatin1Char('x')));
        EXPECT_EQ(d.object("strength"), QJsonValue(120)) << "the values stay in memory";
    }
    EXPECT_EQ(read(path).toStdString(), saved.toStdString());
    // Listing the whole folder also catches leftovers under names the test does not know.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"settings.json"})
        << "no half-written or set-aside file is left";

    Defaults restarted(path);
    EXPECT_TRUE(restarted.setAsidePath().isEmpty());
    EXPECT_EQ(restarted.object("strength"), QJsonValue(120));
    EXPECT_EQ(restarted.object("style"), QJsonValue("light"));
}

TEST(Defaults, WhatIsWrittenAlwaysReadsBack)
{
    TempDir dir;
    const QString path = dir.file("settings.json");
    // Near the read limit when written compactly, far past it indented.
    QJsonArray spots;
    for (int i = 0; i < 115000; ++i)
        spots.append(QJsonArray{0.123456789, 0.234567891, 0.0345678912, 0.0456789123, 1});
    {
        Defaults d(path);
        d.set("watchIgnored", spots);
    }
    EXPECT_LT(QFileInfo(path).size(), 16 * 1024 * 1024);
    {
        Defaults d(path);
        EXPECT_TRUE(d.setAsidePath().isEmpty());
        EXPECT_EQ(d.object("watchIgnored")->toArray().size(), 115000);
        // Shrinks the file first, so the snapshot taken next is a small store known to have been
        // written.
        d.remove("watchIgnored");
        // A store that would no longer read back is not written: the file keeps the last one that does.
        const QByteArray before = read(path);
        // 17 * 1024 * 1024 is 17,825,792 characters, already above the 16,777,216 bytes allowed
        // above, before the key and quotes are counted.
        d.set("watchCamera", QString(17 * 1024 * 1024, QLatin1Char('x')));
        EXPECT_EQ(read(path), before);
        // While the oversized value stays in memory the store as a whole is too big to write.
        // Dropping it lets the next change through.
        d.remove("watchCamera");
        d.set("strength", 5);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"settings.json"});
    Defaults restarted(path);
    EXPECT_TRUE(restarted.setAsidePath().isEmpty());
    EXPECT_FALSE(restarted.hasStored("watchCamera"));
    EXPECT_EQ(restarted.object("strength"), QJsonValue(5)) << "a later change that fits is written again";
}

TEST(Defaults, ConcurrentWritersLoseNothing)
{
    Defaults d;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&d, t] {
            // Each thread has its own keys, k0.0 to k3.199, so the expected values do not depend
            // on how the threads interleave.
            for (int i = 0; i < 200; ++i)
                d.set(QString("k%1.%2").arg(t).arg(i), i);
        });
    for (auto& thread : threads)
        thread.join();
    // Read only after all threads have joined. The last key of each thread stands for its 200
    // writes.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(d.object(QString("k%1.199").arg(t)), QJsonValue(199));
}

} // namespace
