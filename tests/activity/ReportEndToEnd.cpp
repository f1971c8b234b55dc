// The report command run as users run it: the real binary, headless, on an
// activity file, its PDF read back with poppler's tools.
#include <QCoreApplication>
#include <QDir>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this by argument-dependent lookup in QString's own namespace, the global one,
// so it has to stay outside the anonymous namespace below. Without it a failed comparison would
// not print the string as readable text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

struct Outcome {
    // A crashed process also ends up as -1, which matches neither of the exit codes 0 and 1 the
    // tests expect.
    int exit = -1;
    QString out;
    QString err;
};

// Runs a program to its end and collects both output streams. It blocks for up to two minutes, so
// no event loop is needed.
Outcome run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {})
{
    QProcess process;
    // An empty environment stands for "inherit the test's own". The poppler tools run that way,
    // while report() passes an edited one.
    if (!env.isEmpty())
        process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// One day's record with every count at zero, so a test sets only the fields it is about. The
// "nearestLook" field is left out here; a test that wants one adds it.
QJsonObject day(QDate date, double watched)
{
    // There is one entry for each hour, so the index is the hour of the day: hours[10] covers
    // 10:00 to 11:00.
    QJsonArray hours;
    for (int h = 0; h < 24; ++h)
        hours.append(QJsonObject{{"people", 0}, {"passing", 0}, {"lookers", 0}, {"looks", 0}});
    return QJsonObject{{"date", date.toString(Qt::ISODate)},
                       {"watched", watched},
                       {"atDesk", 0},
                       {"people", 0},
                       {"passing", 0},
                       {"lookers", 0},
                       {"looks", 0},
                       {"blurredForLooks", 0},
                       {"longestLook", 0},
                       {"winks", 0},
                       {"palms", 0},
                       {"fists", 0},
                       {"covers", 0},
                       {"hours", hours}};
}

QJsonObject hour(int people, int passing, int lookers, int looks)
{
    return QJsonObject{{"people", people}, {"passing", passing}, {"lookers", lookers}, {"looks", looks}};
}

// Whitespace runs as single blanks, so texts match across pdftotext's line breaks.
QString flat(const QString& text) { return text.simplified(); }
// Without any whitespace: pdftotext guesses blanks from glyph gaps and
// sometimes misses a narrow one ("6s" for "6 s").
QString squeezed(QString text) { return text.remove(QRegularExpression("\\s")); }

// Every test gets a fresh folder that holds both the activity file and the report. The activity
// file doesn't exist until write() is called, and one test depends on that.
class ReportCommandEndToEnd : public ::testing::Test {
protected:
    void write(const QJsonArray& days)
    {
        // The file is flushed and closed when it goes out of scope, so the whole JSON is on disk
        // before report() starts the binary.
        QFile file(activity());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(days).toJson());
    }
    QString activity() const { return dir.filePath("activity.json"); }
    QString pdf() const { return dir.filePath("report.pdf"); }

    Outcome report(const QString& period, const QString& path)
    {
        // Starts from the real environment, so that PATH and library settings survive, then points
        // the binary at this test's activity file and home folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PEEKLID_ACTIVITY", activity());
        env.insert("HOME", dir.path());
        // The expected dates are built with QLocale::c(), so the binary has to use the same
        // English day and month names whatever the machine's language.
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("LANG", "C.UTF-8");
        // With no display and no platform plugin named, the command has to manage without a window
        // system even when the tests run inside a desktop session.
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        return run(PEEKLID_BINARY, {"--report", period, path}, env);
    }
    // Page 0 means the whole document. With -layout the cards' values stay on one line above their
    // titles, the order the first test expects, and the final "-" sends the text to standard
    // output.
    QString text(int page = 0)
    {
        QStringList args{"-layout", "-enc", "UTF-8"};
        if (page > 0)
            args << "-f" << QString::number(page) << "-l" << QString::number(page);
        return run("pdftotext", args << pdf() << "-").out;
    }
    // Gives 0 when pdfinfo prints no page count, for instance because the file is no PDF, so the
    // checks on the count fail instead of passing by accident.
    int pages()
    {
        const auto match = QRegularExpression("Pages:\\s+(\\d+)").match(run("pdfinfo", {pdf()}).out);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    }

    QTemporaryDir dir;
    // Read once per test, so the records and the expected texts name the same date.
    const QDate today = QDate::currentDate();
};

TEST_F(ReportCommandEndToEnd, OneDayShowsItsCardsAndNotes)
{
    // 5430 seconds are 1 h 30 min 30 s, and the report drops the odd seconds: "1 h 30 min".
    QJsonObject d = day(today, 5430);
    d["atDesk"] = 3600;
    d["people"] = 3;
    d["passing"] = 1;
    d["lookers"] = 1;
    d["looks"] = 2;
    // The values are picked to show rounding: 6.2 reads "6 s", 4.26 reads "4.3 s" and a nearest
    // look of 1.35 reads "1.4 m".
    d["blurredForLooks"] = 6.2;
    d["longestLook"] = 4.26;
    d["nearestLook"] = 1.35;
    d["winks"] = 1;
    d["fists"] = 2;
    // toArray() gives a copy, so the changed array has to be put back into the record afterwards.
    QJsonArray hours = d["hours"].toArray();
    // The two hours add up to the day's totals: 2 + 1 people, 0 + 1 passing, 1 + 0 lookers and 2 +
    // 0 looks.
    hours[10] = hour(2, 0, 1, 2);
    hours[14] = hour(1, 1, 0, 0);
    d["hours"] = hours;
    write({d});

    const Outcome r = report("today", pdf());
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");

    const QString info = run("pdfinfo", {pdf()}).out;
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Peeklid Activity Report\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Peeklid\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:.*\\(A4\\)"))) << info.toStdString();
    EXPECT_EQ(pages(), 1);

    const QString t = squeezed(text());
    const QLocale c = QLocale::c();
    // The derived figures come from the record above: 1 looker of 3 people is 33%, and 1 wink, 0
    // palms and 2 fists make 3 gestures. Both sides are squeezed before comparing, so the blanks
    // here are only for reading.
    for (const QString& expected : {
             QStringLiteral("Activity Report"),
             QStringLiteral("Today · ") + c.toString(today, "dddd d MMMM yyyy"),
             // The cards, a row of values above a row of titles.
             QStringLiteral("3 1 1 2 people seen walked past looked at screens blurs for a look"),
             QStringLiteral("33% of people seen"),
             QStringLiteral("6 s 4.3 s 1.4 m 3 blurred for looks longest look nearest looker gestures"),
             QStringLiteral("1 wink · 0 palms · 2 fists"),
             QStringLiteral("Watched for 1 h 30 min over 1 day; you were at the computer for 1 h 00 min."),
             QStringLiteral("Busiest: 10:00–11:00 (2 people), 14:00–15:00 (1 people). Most looks: 10:00–11:00 (1)."),
             QStringLiteral("The day"),
             c.toString(today, "ddd d MMM yyyy") + QStringLiteral(" 1 h 30 min 3 1 1 2 6 s 3"),
             QStringLiteral("About these numbers"),
             QStringLiteral("Page 1"),
         })
        EXPECT_TRUE(t.contains(squeezed(expected))) << expected.toStdString() << "\n in: " << t.toStdString();
    // Sections that list several days must be absent from a one-day report. The titles are written
    // without blanks because the text is squeezed.
    EXPECT_FALSE(t.contains("Everyday"));
    EXPECT_FALSE(t.contains("Daybyday"));
}

TEST_F(ReportCommandEndToEnd, FiftyDaysListEveryDateOnceAcrossPages)
{
    QJsonArray days;
    // Only every third day gets a record, from 49 days ago to yesterday: 17 records, with none for
    // today. The report still has to list all 50 days.
    for (int i = 49; i >= 0; i -= 3) {
        QJsonObject d = day(today.addDays(-i), 600 + i);
        d["people"] = i;
        days.append(d);
    }
    write(days);

    const Outcome r = report("all", pdf());
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    const int count = pages();
    ASSERT_GE(count, 2);
    const QLocale c = QLocale::c();
    // The range runs from the earliest record to today, not to the last record, and only its end
    // carries the year.
    const QString range = c.toString(today.addDays(-49), "dddd d MMMM") + QStringLiteral(" – ") +
                          c.toString(today, "dddd d MMMM yyyy");
    for (int page = 1; page <= count; ++page) {
        const QString t = flat(text(page));
        EXPECT_TRUE(t.contains(QStringLiteral("Page %1").arg(page))) << page;
        // The first page has the full title instead, so the running header is checked from page 2
        // on.
        if (page > 1) {
            EXPECT_TRUE(t.startsWith(QStringLiteral("Peeklid · Activity Report · ") + range)) << t.toStdString();
        }
    }
    const QString all = flat(text());
    EXPECT_TRUE(all.contains(QStringLiteral("Everything Recorded · ") + range));
    for (int i = 0; i < 50; ++i) {
        const QString date = c.toString(today.addDays(-i), "ddd d MMM yyyy");
        // Exactly one match catches both a day lost at a page break and a day drawn twice there.
        // The short date form keeps the long dates in the page headers from being counted.
        EXPECT_EQ(all.count(QRegularExpression("(^|\\s)" + QRegularExpression::escape(date) + "(\\s|$)")), 1)
            << date.toStdString();
    }
    EXPECT_TRUE(all.contains("Every day"));
    EXPECT_TRUE(all.contains("By day of the week"));
}

TEST_F(ReportCommandEndToEnd, NoActivityFileSaysNothingWasRecorded)
{
    // No write() comes before this, so the activity file is missing. That counts as an empty
    // history and succeeds, unlike a file that exists but can't be read.
    const Outcome r = report("week", pdf());
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    const QString t = flat(text());
    EXPECT_TRUE(t.contains("Nothing was recorded in this period: Blur When Someone Looks wasn't on (the camera "
                           "wasn't watching)."))
        << t.toStdString();
    EXPECT_FALSE(t.contains("people seen"));
}

TEST_F(ReportCommandEndToEnd, ReplacesAnExistingFile)
{
    QFile old(pdf());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not a pdf");
    // Closed before the command runs, so the old bytes really are on disk to be replaced. The
    // "%PDF" signature at the end shows that they were.
    old.close();
    ASSERT_EQ(report("today", pdf()).exit, 0);
    QFile now(pdf());
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_TRUE(now.readAll().startsWith("%PDF"));
}

TEST_F(ReportCommandEndToEnd, UnwritablePathFailsWithOneLine)
{
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Three ways for a path to be unusable: its folder doesn't exist, its parent is a plain file,
    // and the path is itself a folder.
    for (const QString& path : {dir.filePath("missing/report.pdf"), dir.filePath("plain/report.pdf"), dir.path()}) {
        const Outcome r = report("today", path);
        EXPECT_EQ(r.exit, 1) << path.toStdString();
        EXPECT_EQ(r.err, "Can't write a PDF there.\n") << path.toStdString();
        EXPECT_EQ(r.out, "");
    }
    // A failed run must neither create the missing folder nor leave a partial report behind;
    // "plain" is the one file expected here.
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"plain"});
}

// An activity file that cannot be read is not an empty history: the report
// says so in one line and fails, and the file stays as it was.
TEST_F(ReportCommandEndToEnd, UnreadableActivityFileFailsWithOneLineAndStaysUntouched)
{
    // This parses as JSON but lacks most of the fields that day() writes, so it is rejected for
    // its content, not its syntax.
    const QByteArray broken = "[{\"date\": \"2025-03-04\", \"people\": 3}]";
    QFile file(activity());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(broken);
    file.close();

    const Outcome r = report("all", pdf());
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, "Can't read the activity file " + activity() + ": it is not activity data.\n");
    EXPECT_FALSE(QFile::exists(pdf()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), broken);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"activity.json"});

    // A folder under the same name is the second case, and the message has to give that different
    // cause.
    ASSERT_TRUE(QFile::remove(activity()));
    ASSERT_TRUE(QDir().mkdir(activity()));
    const Outcome folder = report("all", pdf());
    EXPECT_EQ(folder.exit, 1);
    EXPECT_EQ(folder.err, "Can't read the activity file " + activity() + ": it is not a regular file.\n");
}

// A record whose date is no date does not shrink "everything recorded" to today.
TEST_F(ReportCommandEndToEnd, AnImpossibleDateLeavesThePeriodToTheRealDays)
{
    // The unusable record comes first, where it could be taken for the earliest day. The range
    // must start at the real record, three days back.
    QJsonObject bad = day(today, 0);
    bad["date"] = "2024-13-45";
    write({bad, day(today.addDays(-3), 600)});

    const Outcome r = report("all", pdf());
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    const QLocale c = QLocale::c();
    const QString range = c.toString(today.addDays(-3), "dddd d MMMM") + QStringLiteral(" – ") +
                          c.toString(today, "dddd d MMMM yyyy");
    const QString t = flat(text());
    EXPECT_TRUE(t.contains(QStringLiteral("Everything Recorded · ") + range)) << t.toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    // The application object lives around all the tests. Its event loop never runs, because run()
    // waits by blocking.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
