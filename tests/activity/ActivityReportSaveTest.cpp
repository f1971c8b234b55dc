#include "activity/Activity.h"
#include "activity/report/ActivityReport.h"

#include "platform/Platform.h"
#include "platform/Shared.h"
#include "platform/fake/timing/ManualClock.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

namespace {

// Runs `act` on the first modal widget of type T that `accept` takes, polling
// from the event loop of whatever dialog is running. The poller ends itself
// once it acted; a test ends one that never did.
template <typename T>
QPointer<QTimer> whenModal(std::function<void(T*)> act, std::function<bool(T*)> accept = [](T*) { return true; })
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, accept] {
        auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!widget || !accept(widget))
            return;
        timer->stop();
        timer->deleteLater();
        act(widget);
    });
    timer->start();
    return timer;
}

class ActivityReportSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        const QDateTime noon(QDate(2025, 3, 3), QTime(12, 0));
        clock.setWall(std::chrono::system_clock::time_point{std::chrono::milliseconds{noon.toMSecsSinceEpoch()}});
        Platform::install({.clock = &clock});
        store = std::make_unique<Activity>(dir.file("activity.json"), clock);
        shared = std::make_unique<Shared<Activity>::Registration>(*store, "The activity store");
    }
    void TearDown() override { Platform::uninstall(); }

    TempDir dir;
    ManualClock clock;
    std::unique_ptr<Activity> store;
    std::unique_ptr<Shared<Activity>::Registration> shared;
};

TEST_F(ActivityReportSave, ProposesTheNameAndIgnoresASecondSaveWhileOpen)
{
    QString title;
    QString proposed;
    int nested = 0;
    QPointer<QTimer> second;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        proposed = dialog->selectedFiles().value(0);
        // Should a second dialog open after all, close it so the test ends.
        second = whenModal<QFileDialog>([&](QFileDialog* other) { ++nested, other->reject(); },
                               [dialog](QFileDialog* other) { return other != dialog; });
        ActivityReport::save(ReportPeriod::month);
        dialog->reject();
    });
    ActivityReport::save(ReportPeriod::week);
    delete second.data();

    EXPECT_EQ(title, "Save Activity Report");
    EXPECT_TRUE(proposed.endsWith("/Peeklid Report – Tue 25 Feb – Mon 3 Mar 2025.pdf")) << proposed.toStdString();
    EXPECT_EQ(nested, 0);
}

TEST_F(ActivityReportSave, FailedWriteShowsTheAlert)
{
    const QString target = dir.file("missing/report.pdf");
    QString text;
    QString detail;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectFile(target);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    whenModal<QMessageBox>([&](QMessageBox* alert) {
        text = alert->text();
        detail = alert->informativeText();
        alert->accept();
    });
    ActivityReport::save(ReportPeriod::today);

    EXPECT_EQ(text, "The report couldn't be saved");
    EXPECT_EQ(detail, "Can't write a PDF there.");
    EXPECT_FALSE(QFile::exists(target));
}

// Sets environment variables for one test and restores them afterwards.
class ScopedEnv {
public:
    ScopedEnv(std::initializer_list<std::pair<const char*, QByteArray>> values)
    {
        for (const auto& [name, value] : values) {
            saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            qputenv(name, value);
        }
    }
    ~ScopedEnv()
    {
        for (const auto& [name, had, value] : saved_) {
            if (had)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

private:
    std::vector<std::tuple<const char*, bool, QByteArray>> saved_;
};

// The dialog starts in the Documents folder, or in the home folder when there
// is none (not in whatever folder Peeklid was started from).
TEST_F(ActivityReportSave, StartsInDocumentsOrElseTheHomeFolder)
{
    const QString home = dir.file("home");
    ASSERT_TRUE(QDir().mkpath(home));
    ScopedEnv env{{"HOME", QFile::encodeName(home)}, {"XDG_CONFIG_HOME", QFile::encodeName(home + "/.config")}};
    for (const bool documents : {false, true}) {
        if (documents) {
            ASSERT_TRUE(QDir().mkpath(home + "/Documents"));
        }
        QString folder;
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            folder = dialog->directory().absolutePath();
            dialog->reject();
        });
        ActivityReport::save(ReportPeriod::today);
        EXPECT_EQ(folder.toStdString(), (documents ? home + "/Documents" : home).toStdString());
    }
}

// Makes a folder of programs holding `script` as the desktop's opener, xdg-open
// (none: an empty folder).
bool putOpener(const QString& folder, const QByteArray& script)
{
    if (!QDir().mkpath(folder))
        return false;
    if (script.isNull())
        return true;
    QFile file(folder + "/xdg-open");
    return file.open(QIODevice::WriteOnly) && file.write(script) == script.size() &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Without an application to open it, the user learns where the report went:
// with no desktop opener at all, and with one that starts but finds no
// application for a PDF (it says so by its exit status, after it started).
TEST_F(ActivityReportSave, WithNothingToOpenItTellsWhereTheReportIs)
{
    struct Case {
        const char* what;
        QByteArray opener; // the script put on PATH as xdg-open; null: no opener
    };
    const Case cases[] = {{"no opener", {}}, {"an opener without a PDF viewer", "#!/bin/sh\nexit 3\n"}};
    for (const Case& c : cases) {
        const QString programs = dir.file(QString("programs-%1").arg(c.opener.isNull() ? "none" : "opener"));
        ASSERT_TRUE(putOpener(programs, c.opener));
        ScopedEnv env{{"PATH", QFile::encodeName(programs)}};
        const QString target = dir.file(QString("report-%1.pdf").arg(c.opener.isNull() ? "none" : "opener"));
        QString said;
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->selectFile(target);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QPointer<QTimer> note = whenModal<QMessageBox>([&](QMessageBox* box) {
            said = box->text() + '\n' + box->informativeText();
            box->accept();
        });
        ActivityReport::save(ReportPeriod::today);
        // The opener's verdict arrives on the main loop.
        QDeadlineTimer deadline(30000);
        while (said.isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        delete note.data();

        EXPECT_TRUE(QFile::exists(target)) << c.what;
        EXPECT_TRUE(said.startsWith("The report was saved, but no application could open it.")) << c.what;
        EXPECT_TRUE(said.contains(target)) << c.what << ": " << said.toStdString();
    }
}

// An opener that opens the report leaves nothing to say.
TEST_F(ActivityReportSave, AnOpenerThatOpensItSaysNothing)
{
    const QString programs = dir.file("programs");
    const QString opened = dir.file("opened");
    ASSERT_TRUE(putOpener(programs, QString("#!/bin/sh\nprintf %s \"$1\" > '%1'\n").arg(opened).toUtf8()));
    ScopedEnv env{{"PATH", QFile::encodeName(programs)}};
    const QString target = dir.file("report.pdf");
    QString said;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectFile(target);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QPointer<QTimer> note = whenModal<QMessageBox>([&](QMessageBox* box) {
        said = box->text();
        box->accept();
    });
    ActivityReport::save(ReportPeriod::today);
    // Until the opener has ended and been heard.
    QDeadlineTimer deadline(30000);
    while (!QCoreApplication::instance()->findChildren<QProcess*>().isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    delete note.data();

    QFile got(opened);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly)) << "the opener ran";
    EXPECT_EQ(QString::fromUtf8(got.readAll()), target);
    EXPECT_EQ(said, "");
}

} // namespace
