#include "app/shell/commands/ReportCommand.h"

#include "activity/Activity.h"
#include "activity/report/ActivityReport.h"
#include "platform/Platform.h"
#include "platform/Shared.h"
#include "platform/timing/SystemClock.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {
// The command's only output is its one error line: Qt's own notes (a missing
// runtime folder over SSH, say) would garble it, so only critical messages pass.
QtMessageHandler defaultHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if ((type == QtCriticalMsg || type == QtFatalMsg) && defaultHandler)
        defaultHandler(type, context, message);
}
}

std::optional<ReportCommand::Request> ReportCommand::parse(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--report"), 1);
    if (at < 0 || at + 2 >= arguments.size())
        return std::nullopt;
    const auto period = ReportPeriodInfo::fromName(arguments.at(at + 1));
    if (!period)
        return std::nullopt;
    // A path, never a URL: a relative one is taken against the current folder.
    return Request{*period, QFileInfo(QDir::current(), arguments.at(at + 2)).absoluteFilePath()};
}

std::optional<int> ReportCommand::run(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto request = parse(arguments);
    if (!request)
        return std::nullopt;

    // No display is needed or wanted: this runs over SSH on machines without a desktop.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultHandler = qInstallMessageHandler(quietHandler);
    QGuiApplication app(argc, argv);
    Platform::install({.clock = &SystemClock::shared()});
    const auto store = Activity::makeStandard(SystemClock::shared());
    const Shared<Activity>::Registration registration(*store, "The activity store");
    QString error = store->readProblem();
    // A history that cannot be read is not an empty one: a report saying that
    // nothing was recorded would mislead. The file stays as it is.
    if (error.isEmpty() && ActivityReport::write(request->path, request->period, &error))
        return 0;
    const QByteArray line = error.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    return 1;
}
