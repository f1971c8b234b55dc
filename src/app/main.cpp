#include "app/Prefs.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("peeklid"));
    QApplication::setQuitOnLastWindowClosed(false);
    Prefs::shared();
    return QApplication::exec();
}
