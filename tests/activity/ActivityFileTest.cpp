/*
 * Follows the activity file from being written and read back, through loose and refused contents,
 * to the choice of its location. Most tests prepare a path in a temporary folder and then build a
 * Store, whose Activity reads that path during construction, so any file has to be there first.
 * They then count something and save, and check the result in memory through day and days, and on
 * disk through the raw text or fileDays. The refusal tests also check what becomes of the old file
 * and which message readProblem gives.
 */
#include "ActivityTesting.h"

#include "platform/fake/timing/ManualClock.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>

namespace {

// Noon UTC, which is the same calendar day in the pinned zone.
struct Store {
    // Only activity is named here, but members are built in the order they are declared, so the
    // clock and the zone are ready when it reads its file. Declaring activity above them would
    // hand it a clock that isn't built yet.
    explicit Store(QString file) : activity(std::move(file), clock) {}
    ManualClock clock{1000.0, utc(2025, 3, 4, 12)};
    LocalZone zone{kBerlin};
    Activity activity;
};

// Reads back as written, numbers with "." even under a comma locale, keys in
// sorted order, and "nearestLook" only for a day that had a looker.
TEST(ActivityFile, RoundTripKeepsEveryValueInSortedKeyOrder)
{
    // Holds the default locale in force so that it can be put back. No ASSERT may stand between
    // here and that line, since its early return would leave the German locale to later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TempDir dir;
    const QString path = dir.file("activity.json");
    {
        // The writing store has its own block, so it is gone before the text is examined and a
        // second store opens the file.
        ManualClock clock{1000.0, utc(2025, 3, 4, 9, 30)};
        LocalZone zone{kBerlin};
        Activity activity(path, clock);
        activity.addTime(962.25, 853.5);
        activity.person();
        activity.looker(1.35);
        activity.lookStarted();
        activity.lookEnded(4.1);
        activity.gesture(Activity::Gesture::fist);
        // Moves to 10:30 local on 5 March, so the second day gets a passer and no looker.
        clock.advance(24 * 3600);
        activity.passer();
        activity.saveIfNeeded(true);
    }
    QLocale::setDefault(previous);

    const QByteArray text = readFile(path);
    EXPECT_TRUE(text.contains("853.5")) << text.toStdString();
    // The keys of the first day object, then those of its first hour.
    auto keysAt = [&](int indent, int count) {
        QStringList keys;
        // The quote must follow the spaces directly, so only keys at exactly this depth match:
        // indent 8 gives "^ {8}\"", which skips the hour keys at 16. Changing the file's
        // indentation breaks these checks.
        const QRegularExpression line(QStringLiteral("^ {%1}\"(\\w+)\"").arg(indent),
                                      QRegularExpression::MultilineOption);
        // Matches come in text order and stop at count, which keeps the keys of later objects out.
        // The first day has 15 keys, nearestLook included, and an hour has 4.
        for (auto it = line.globalMatch(QString::fromUtf8(text)); it.hasNext() && keys.size() < count;)
            keys << it.next().captured(1);
        return keys.join(' ');
    };
    EXPECT_EQ(keysAt(8, 15), "atDesk blurredForLooks covers date fists hours longestLook lookers looks nearestLook "
                             "palms passing people watched winks");
    EXPECT_EQ(keysAt(16, 4), "lookers looks passing people");
    EXPECT_EQ(text.count("\"nearestLook\""), 1) << "the day without a looker has no nearest look";

    // A new store knows only what the file tells it, so this compares the saved values and not the
    // ones still in memory.
    Store reread(path);
    const auto days = reread.activity.days(utc(2025, 3, 1), utc(2025, 3, 31));
    const std::vector<Activity::Day> expected{
        dayWith("2025-03-04",
                [](Activity::Day& d) {
                    d.watched = 962.25;
                    d.atDesk = 853.5;
                    d.people = d.lookers = d.looks = d.fists = 1;
                    d.nearestLook = 1.35;
                    d.blurredForLooks = d.longestLook = 4.1;
                    // In member order: one person, no passer, one looker, one look.
                    d.hours[10] = {1, 0, 1, 1}; // 09:30 UTC is 10:30 in winter
                }),
        dayWith("2025-03-05",
                [](Activity::Day& d) {
                    d.passing = 1;
                    d.hours[10].passing = 1;
                }),
    };
    EXPECT_EQ(days, expected);
}

// The file's own form: keys in any order, unknown keys ignored, whole numbers
// written as 2.0, null for no nearest look, and any number of hours. A date
// listed twice keeps both records' counts, added together, with a log line.
TEST(ActivityFile, ReadsLenientFormsAndAddsTheRecordsOfARepeatedDate)
{
    TempDir dir;
    const QString path = dir.file("activity.json");
    writeFile(path, R"([
      {"date": "2025-03-04", "watched": 1, "atDesk": 0, "people": 9, "passing": 0, "lookers": 0, "looks": 0,
       "blurredForLooks": 0, "longestLook": 5, "nearestLook": 2.5, "winks": 0, "palms": 0, "fists": 0, "covers": 1,
       "hours": [{"people": 4, "passing": 0, "lookers": 0, "looks": 0}]},
      {"winks": 2.0, "date": "2025-03-04", "watched": 962.25, "atDesk": 853.5, "people": 3, "passing": 1,
       "lookers": 1, "looks": 2, "blurredForLooks": 6.2, "longestLook": 4.1, "nearestLook": null, "palms": 1,
       "fists": 1, "covers": 0, "mood": "fine",
       "hours": [{"people": 2, "passing": 0, "lookers": 1, "looks": 2},
                 {"people": 1, "passing": 1, "lookers": 0, "looks": 0, "extra": true}]}
    ])");
    // Qt takes a plain function pointer as handler, so the lambda can't capture and the list has
    // to be static. It is cleared because a repeated run in the same process would find the old
    // lines.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; });
    // Only the construction runs under the handler, so the log line has to come from loading. The
    // handler is put back before the first assertion that could leave the test.
    Store store(path);
    qInstallMessageHandler(previous);

    const auto day = store.activity.day(QStringLiteral("2025-03-04"));
    ASSERT_TRUE(day);
    // Counts of the two records are added: 9 + 3.
    EXPECT_EQ(day->people, 12);
    // Written as 2.0 in the file. A whole number in that form is a valid count, while 2.5 gets a
    // file refused in the table further down.
    EXPECT_EQ(day->winks, 2);
    EXPECT_EQ(day->covers, 1);
    // 1 + 962.25; both are exact in binary, so plain equality holds.
    EXPECT_EQ(day->watched, 963.25);
    EXPECT_EQ(day->blurredForLooks, 6.2);
    EXPECT_EQ(day->longestLook, 5) << "the longer of the two";
    EXPECT_EQ(day->nearestLook, 2.5) << "a record without a nearest look takes nothing away";
    ASSERT_EQ(day->hours.size(), 2u) << "hour lists are kept as read, the longer one deciding";
    // Hours are added position by position: people 4 + 2 = 6, and the looker and two looks come
    // from the second record alone.
    EXPECT_EQ(day->hours[0], (Activity::Hour{6, 0, 1, 2}));
    // The first record has no second hour, so this one is taken over as it stands.
    EXPECT_EQ(day->hours[1], (Activity::Hour{1, 1, 0, 0}));
    // One line for the repeated date, not one for each of its records.
    EXPECT_EQ(logged.filter("2025-03-04").size(), 1) << logged.join('\n').toStdString();
    EXPECT_TRUE(store.activity.readProblem().isEmpty());

    // Counting at 13:00 local, past the end of the short hour list, still
    // counts the day; the next save writes one record for the date.
    store.activity.person();
    store.activity.saveIfNeeded(true);
    const auto saved = fileDays(path);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1u);
    EXPECT_EQ(saved->front().people, 13);
    // The short list is neither padded nor extended by counting in hour 13, so that person shows
    // in the day's total, 12 + 1 = 13, and in no hour.
    EXPECT_EQ(saved->front().hours.size(), 2u);
    // A repeated date is merged, not treated as unreadable, so the save replaces the file without
    // keeping a copy.
    EXPECT_TRUE(store.activity.setAsidePath().isEmpty());
}

// One refused file: content is the whole text on disk, not just a day.
struct RejectedFile {
    const char* name;
    const char* content;
};

class ActivityRejectedFile : public ::testing::TestWithParam<RejectedFile> {};

// One bad value anywhere leaves the store empty, and the user's file is moved
// aside intact before the first save writes a new one.
TEST_P(ActivityRejectedFile, StartsEmptyAndKeepsTheOldFileAside)
{
    const QByteArray content = GetParam().content;
    TempDir dir;
    const QString path = dir.file("activity.json");
    writeFile(path, content);
    Store store(path);

    // The range is wide enough to show a day that was kept from the part before the bad value.
    EXPECT_TRUE(store.activity.days(utc(1970, 1, 1), utc(2100, 1, 1)).empty());
    EXPECT_EQ(readFile(path), content) << "loading leaves the file alone";
    // The message is the same for each row; it doesn't say which value was wrong.
    EXPECT_EQ(store.activity.readProblem(), "Can't read the activity file " + path + ": it is not activity data.");

    store.activity.person();
    store.activity.saveIfNeeded(false);
    // Asked for after the save, since it is the save and not the load that moves the old file.
    const QString aside = store.activity.setAsidePath();
    ASSERT_FALSE(aside.isEmpty());
    // Only the start of the name is fixed here; what follows the dash is left open.
    EXPECT_TRUE(aside.startsWith(path + ".unreadable-"));
    EXPECT_EQ(readFile(aside), content);
    const auto saved = fileDays(path);
    ASSERT_TRUE(saved);
    // The new file holds just the person counted above. Nothing from the refused content is mixed
    // in.
    ASSERT_EQ(saved->size(), 1u);
    EXPECT_EQ(saved->front().people, 1);
}

// A valid day with one key replaced; the others stay as in this template.
constexpr const char* kDay = R"({"date": "2025-03-04", "watched": 1, "atDesk": 0, "people": 1, "passing": 0,
  "lookers": 0, "looks": 0, "blurredForLooks": 0, "longestLook": 0, "winks": 0, "palms": 0, "fists": 0,
  "covers": 0, "hours": [{"people": 1, "passing": 0, "lookers": 0, "looks": 0}]})";

// Most rows spoil one spot in an otherwise complete day. In objectAtTop the day itself is valid,
// but it isn't inside an array. 9223372036854775808 is one more than a signed 64-bit count can
// hold. In badHour a single key is missing from one hour, and that is enough to refuse the whole
// file.
INSTANTIATE_TEST_SUITE_P(
    Table, ActivityRejectedFile,
    ::testing::Values(
        RejectedFile{"missingKey", R"([{"date": "2025-03-04", "watched": 1, "atDesk": 0, "people": 1, "passing": 0,
          "lookers": 0, "looks": 0, "blurredForLooks": 0, "longestLook": 0, "winks": 0, "palms": 0, "fists": 0,
          "hours": []}])"},
        RejectedFile{"stringForNumber", R"([{"date": "2025-03-04", "watched": "1", "atDesk": 0, "people": 1,
          "passing": 0, "lookers": 0, "looks": 0, "blurredForLooks": 0, "longestLook": 0, "winks": 0, "palms": 0,
          "fists": 0, "covers": 0, "hours": []}])"},
        RejectedFile{"objectAtTop", kDay},
        RejectedFile{"fractionForCount", R"([{"date": "2025-03-04", "watched": 1, "atDesk": 0, "people": 2.5,
          "passing": 0, "lookers": 0, "looks": 0, "blurredForLooks": 0, "longestLook": 0, "winks": 0, "palms": 0,
          "fists": 0, "covers": 0, "hours": []}])"},
        RejectedFile{"countBeyond64Bits", R"([{"date": "2025-03-04", "watched": 1, "atDesk": 0,
          "people": 9223372036854775808, "passing": 0, "lookers": 0, "looks": 0, "blurredForLooks": 0,
          "longestLook": 0, "winks": 0, "palms": 0, "fists": 0, "covers": 0, "hours": []}])"},
        RejectedFile{"badHour", R"([{"date": "2025-03-04", "watched": 1, "atDesk": 0, "people": 1, "passing": 0,
          "lookers": 0, "looks": 0, "blurredForLooks": 0, "longestLook": 0, "winks": 0, "palms": 0, "fists": 0,
          "covers": 0, "hours": [{"people": 1, "passing": 0, "lookers": 0}]}])"},
        RejectedFile{"notJson", "[{\"date\": "}, RejectedFile{"empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A FIFO or device named by the user is neither read (which would hang) nor
// replaced; a correction beside it waits.
TEST(ActivityFile, LeavesAnythingButARegularFileAlone)
{
    TempDir dir;
    const QString path = dir.file("activity.json");
    // Opening a FIFO for reading blocks until someone opens it for writing, so the store has to
    // look at the kind of file before it opens it. Otherwise this test would hang instead of
    // failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const QByteArray correction = R"([])";
    writeFile(dir.file("activity-correction.json"), correction);

    Store store(path);
    // Gives the save something to write; renaming a new file onto the path would replace the FIFO.
    store.activity.person();
    store.activity.saveIfNeeded(true);

    EXPECT_TRUE(QFileInfo(path).exists() && !QFileInfo(path).isFile()) << "still the FIFO";
    EXPECT_TRUE(store.activity.setAsidePath().isEmpty());
    // Differs from the message for bad content, so the user can tell a wrong path from a damaged
    // file.
    EXPECT_EQ(store.activity.readProblem(), "Can't read the activity file " + path + ": it is not a regular file.");
    // The correction file must still be there with its content after both the load and the save.
    EXPECT_EQ(readFile(dir.file("activity-correction.json")), correction);
}

TEST(ActivityFile, WritesNothingIntoAMissingFolder)
{
    TempDir dir;
    const QString path = dir.file("absent/activity.json");
    Store store(path);
    EXPECT_TRUE(store.activity.readProblem().isEmpty()) << "no file is an empty history";
    store.activity.person();
    store.activity.saveIfNeeded(true);
    // Saving doesn't create the folder for a path it was given, unlike the standard location in
    // the next test.
    EXPECT_FALSE(QFileInfo::exists(dir.file("absent")));
    EXPECT_EQ(store.activity.day(Activity::dayKey(store.clock.wall()))->people, 1) << "the count stays in memory";
}

TEST(ActivityFile, StandardLocationIsAPrivateDataFolderUnlessTheVariableNamesOne)
{
    TempDir dir;
    // Points the standard location into the temporary folder, so the test never touches the real
    // data of whoever runs it.
    ScopedEnv data("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    {
        ScopedEnv chosen("PEEKLID_ACTIVITY", ""); // empty counts as unset
        // Asking for the path also creates the folder, which is why stat finds it right
        // afterwards.
        EXPECT_EQ(Activity::file(), dir.file("peeklid/activity.json"));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(dir.file("peeklid")).constData(), &info), 0);
        // The mask drops the file type bits, leaving the permissions: everything for the owner,
        // nothing for others.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // Removed so that the last check can tell whether the next call to file() creates it again.
    QDir(dir.file("peeklid")).removeRecursively();
    ScopedEnv chosen("PEEKLID_ACTIVITY", "relative/elsewhere.json");
    // The path comes back exactly as given, relative and not resolved against the current folder.
    EXPECT_EQ(Activity::file(), QStringLiteral("relative/elsewhere.json"));
    EXPECT_FALSE(QFileInfo::exists(dir.file("peeklid"))) << "a named file gets no folder";
}

TEST(ActivityFile, RangeQueryIncludesBothEndsAndIsEmptyWhenReversed)
{
    TempDir dir;
    Store store(dir.file("activity.json"));
    // Leaves one person on each day from 4 to 7 March, counted at noon UTC.
    for (int i = 0; i < 4; ++i) {
        store.activity.person();
        store.clock.advance(24 * 3600);
    }
    auto dates = [&](auto from, auto to) {
        QStringList found;
        for (const auto& day : store.activity.days(from, to))
            found << day.date;
        return found.join(' ');
    };
    // The ends are taken as local days, not instants: they run from 02:00 on the 5th to 23:00 on
    // the 6th, and both days are returned whole.
    EXPECT_EQ(dates(utc(2025, 3, 5, 1), utc(2025, 3, 6, 22)), "2025-03-05 2025-03-06");
    // The same instant at both ends still finds the day it falls in.
    EXPECT_EQ(dates(utc(2025, 3, 6), utc(2025, 3, 6)), "2025-03-06");
    EXPECT_EQ(dates(utc(2025, 3, 6), utc(2025, 3, 5)), "");
}

}
