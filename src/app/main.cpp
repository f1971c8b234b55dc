#include "app/AppDelegate.h"
#include "app/Cover.h"
#include "app/DisplayCheck.h"
#include "app/Prefs.h"
#include "app/ReportCommand.h"
#include "app/SingleInstance.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {
QString idList(const Cover::IDs& ids)
{
    QStringList parts;
    for (uint32_t id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}
}

int main(int argc, char* argv[])
{
    // The report is decided from the raw arguments, before any application exists.
    if (const auto status = ReportCommand::run(argc, argv))
        return *status;

    // A copy already running takes this launch's URLs; no display is needed for that.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QStringList urls = AppDelegate::urlArguments(arguments);
    const QString socket = SingleInstance::socketPath();
    const QString identity = SingleInstance::identity();
    // Starting needs a display, which Qt would only abort over; a launch that
    // cannot start still hands its links over, but never asks the running copy
    // to step aside for it.
    const auto noDisplay = DisplayCheck::problem();
    QString refusal;
    switch (SingleInstance::handOff(socket, noDisplay ? QString() : identity, urls, &refusal)) {
    case SingleInstance::HandOff::handed: return 0;
    case SingleInstance::HandOff::failed:
        std::fputs("Peeklid is already running but does not answer.\n", stderr);
        return 1;
    case SingleInstance::HandOff::refused:
        std::fputs(qPrintable(refusal + QLatin1Char('\n')), stderr);
        return 1;
    case SingleInstance::HandOff::none:
    case SingleInstance::HandOff::replaced: break;
    }

    if (noDisplay) {
        std::fputs(qPrintable(*noDisplay + QLatin1Char('\n')), stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("peeklid"));
    QApplication::setApplicationDisplayName(QStringLiteral("Peeklid"));
    QApplication::setDesktopFileName(QStringLiteral("peeklid"));
    // A tray application: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    // Listening is the delegate's first launch step; requests go back to the delegate.
    std::unique_ptr<SingleInstance> instance;
    AppDelegate::Hooks hooks;
    hooks.becomeOnlyCopy = [&instance] { instance->listen(); };
    AppDelegate delegate(AppDelegate::Services::shared(), std::move(hooks));
    instance = std::make_unique<SingleInstance>(
        socket, identity,
        [&delegate](const SingleInstance::Request& request) -> QString {
            switch (request.kind) {
            case SingleInstance::Request::Kind::open: delegate.open(request.urls); break;
            case SingleInstance::Request::Kind::reopen: delegate.reopen(); break;
            case SingleInstance::Request::Kind::state: {
                const Cover& cover = Cover::shared();
                return QStringLiteral("pid=%1 blurred=%2 connected=%3")
                    .arg(QString::number(QCoreApplication::applicationPid()), idList(cover.blurred()),
                         idList(cover.connected()));
            }
            }
            return {};
        },
        [] { QApplication::quit(); });

    delegate.applicationDidFinishLaunching();
    // URLs this launch was started with, as if they arrived after launching.
    if (!urls.isEmpty())
        delegate.open(urls);
    return QApplication::exec();
}
