#include "app/AppRoot.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/launch/DisplayCheck.h"
#include "app/shell/commands/InfoCommand.h"
#include "app/shell/commands/ReportCommand.h"
#include "app/shell/launch/SingleInstance.h"
#include "platform/linux/desktop/TerminationSignal.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    // The report is decided from the raw arguments, before any application exists.
    if (const auto status = ReportCommand::run(argc, argv))
        return *status;

    // From here on a termination signal ends the run cleanly with 0: before the
    // application is up, at the next step that can stop; afterwards through
    // the shutdown's saves.
    TerminationSignal::catchFromNow();

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const auto status = InfoCommand::run(arguments, QStringLiteral(PEEKLID_VERSION)))
        return *status;
    // A copy already running takes this launch's URLs; no display is needed for that.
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

    if (TerminationSignal::arrived())
        return 0;
    if (noDisplay) {
        std::fputs(qPrintable(*noDisplay + QLatin1Char('\n')), stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("peeklid"));
    // No display name: the desktop would append it to every window's title.
    QApplication::setApplicationVersion(QStringLiteral(PEEKLID_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("peeklid"));
    // A tray application: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    AppRoot root(socket, identity);
    // Ended while starting: nothing was changed yet that needs saving or giving back.
    if (TerminationSignal::arrived())
        return 0;
    root.launch(urls);
    return QApplication::exec();
}
