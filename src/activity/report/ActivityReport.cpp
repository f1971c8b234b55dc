#include "activity/report/ActivityReport.h"

#include "activity/Activity.h"
#include "activity/report/DocumentOpener.h"
#include "activity/report/PdfPages.h"
#include "activity/report/ReportDocument.h"
#include "platform/timing/Clock.h"
#include "platform/Platform.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>

QString ActivityReport::rangeText(QDate start, QDate end, bool shortForm, const QLocale& locale)
{
    const QString endFormat = shortForm ? QStringLiteral("ddd d MMM yyyy") : QStringLiteral("dddd d MMMM yyyy");
    if (start == end)
        return locale.toString(start, endFormat);
    const QString startFormat = shortForm ? QStringLiteral("ddd d MMM") : QStringLiteral("dddd d MMMM");
    return locale.toString(start, startFormat) + QStringLiteral(" – ") + locale.toString(end, endFormat);
}

QString ActivityReport::duration(double seconds)
{
    // Rounded half away from zero; values no clock could reach are held at a
    // bound rather than overflowing.
    constexpr double bound = 1e15;
    const double rounded = std::isnan(seconds) ? 0.0 : std::clamp(std::round(seconds), -bound, bound);
    const auto s = static_cast<std::int64_t>(rounded);
    if (s <= 59)
        return QStringLiteral("%1 s").arg(s);
    if (s < 3600)
        return QStringLiteral("%1 min").arg(s / 60);
    return QStringLiteral("%1 h %2 min").arg(s / 3600).arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
}

QString ActivityReport::proposedFileName(QDate first, QDate last, const QLocale& locale)
{
    return QStringLiteral("Peeklid Report – ") + rangeText(first, last, true, locale) + QStringLiteral(".pdf");
}

bool ActivityReport::write(const QString& path, ReportPeriod period, QString* error)
{
    const ReportDays span = ReportPeriodInfo::days(period);
    QHash<QString, Activity::Day> recorded;
    for (Activity::Day& day :
         Activity::shared().days(ReportPeriodInfo::startOf(span.first), ReportPeriodInfo::startOf(span.last)))
        recorded.insert(day.date, std::move(day));

    ReportDocument::Content content;
    content.period = period;
    content.first = span.first;
    content.last = span.last;
    // Every calendar day once, recorded or not, stepping by days rather than by
    // 24 hours so a daylight-saving change neither skips nor repeats a day.
    for (QDate day = span.first; day <= span.last; day = day.addDays(1)) {
        const auto found = recorded.constFind(day.toString(QStringLiteral("yyyy-MM-dd")));
        content.days << ReportDocument::CalendarDay{
            day, found == recorded.cend() ? std::nullopt : std::optional<Activity::Day>(*found)};
    }
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        Platform::clock().wall().time_since_epoch());
    content.made = QDateTime::fromMSecsSinceEpoch(now.count(), Qt::LocalTime);
    content.computer = QSysInfo::machineHostName();

    const QString failed = QStringLiteral("Can't write a PDF there.");
    auto pages = PdfPages::open(path);
    if (!pages) {
        if (error)
            *error = failed;
        return false;
    }
    ReportDocument(*pages, std::move(content)).draw();
    // A failed finish (the disk filled up, say) leaves any earlier file as it was.
    if (!pages->finish()) {
        if (error)
            *error = failed;
        return false;
    }
    return true;
}

void ActivityReport::save(ReportPeriod period)
{
    static bool open = false;
    if (open)
        return;
    open = true;
    const auto done = qScopeGuard([] { open = false; });

    Activity::shared().saveIfNeeded(true);
    const ReportDays span = ReportPeriodInfo::days(period);

    // The Documents folder, or the home folder when there is none: a folder
    // that does not exist would leave the dialog wherever Peeklid was started.
    QString folder = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString name = proposedFileName(span.first, span.last);
    QFileDialog dialog(nullptr, QStringLiteral("Save Activity Report"), QDir(folder).filePath(name));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // In front of whatever application is active once it shows.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;

    const QString path = dialog.selectedFiles().constFirst();
    QString error;
    if (write(path, period, &error)) {
        DocumentOpener::open(path, [path] {
            // Nothing could show it (no PDF viewer, no desktop opener): say where it is.
            QMessageBox note(QMessageBox::Information, QStringLiteral("Peeklid"),
                             QStringLiteral("The report was saved, but no application could open it."),
                             QMessageBox::Ok);
            note.setInformativeText(QStringLiteral("It is in %1").arg(QDir::toNativeSeparators(path)));
            note.exec();
        });
        return;
    }
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Peeklid"), QStringLiteral("The report couldn't be saved"),
                      QMessageBox::Ok);
    alert.setInformativeText(error);
    alert.exec();
}
