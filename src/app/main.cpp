#include "app/Prefs.h"
#include "app/ReportCommand.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The report is decided from the raw arguments, before any application exists.
    if (const auto status = ReportCommand::run(argc, argv))
        return *status;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("peeklid"));
    QApplication::setQuitOnLastWindowClosed(false);
    Prefs::shared();
    return QApplication::exec();
}
