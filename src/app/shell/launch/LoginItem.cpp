/*
 * Keeps the start-at-login setting as a file and nothing else: the entry's presence, unless marked
 * hidden, is the state, so switching on writes it and switching off deletes it. The short forms
 * fill in the real path and executable and pass them to the forms that do the work. Writing
 * depends on execArgument, which may refuse a program path before the disk is touched.
 */
#include "app/shell/launch/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifndef PEEKLID_INSTALL_BINDIR
#define PEEKLID_INSTALL_BINDIR ""
#endif

QString LoginItem::entryPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset or relative value is ignored in favour of ~/.config.
    if (!config.startsWith(QLatin1Char('/')))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/peeklid.desktop");
}

bool LoginItem::enabled() { return enabled(entryPath()); }

bool LoginItem::enabled(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // Each group header switches the flag, so a "Hidden" key in another group, such as an
        // action's, does not count.
        if (line.startsWith('['))
            inEntry = line == "[Desktop Entry]";
        else if (inEntry && line.startsWith("Hidden") && line.mid(6).trimmed().startsWith('='))
            if (line.mid(line.indexOf('=') + 1).trimmed() == "true")
                return false;
    }
    return true;
}

void LoginItem::set(bool on)
{
    if (const auto error = set(on, entryPath(), QCoreApplication::applicationFilePath()))
        qWarning("Peeklid: login item not changed: %s", qPrintable(*error));
}

std::optional<QString> LoginItem::set(bool on, const QString& path, const QString& program)
{
    if (!on) {
        QFile file(path);
        // An entry that is already missing is a success: off is what was asked for.
        if (!file.exists() || file.remove())
            return std::nullopt;
        return file.errorString();
    }
    const auto exec = execArgument(program);
    if (!exec)
        return QStringLiteral("the program's path cannot be written into a desktop entry");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create ") + QFileInfo(path).absolutePath();
    // The text goes to a temporary file that replaces the entry only on commit, so a failure
    // leaves the old entry whole; commit also reports an earlier failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Peeklid\n"
                                         "Comment=Blur the screens when someone else looks\n"
                                         "Exec=%1\n"
                                         "Icon=peeklid\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(*exec);
    file.write(entry.toUtf8());
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

bool LoginItem::runsInstalled()
{
    return runsFrom(QCoreApplication::applicationFilePath(), QString::fromUtf8(PEEKLID_INSTALL_BINDIR));
}

bool LoginItem::runsFrom(const QString& program, const QString& installedFolder)
{
    if (installedFolder.isEmpty())
        return false;
    // Both folders are compared with symbolic links resolved, and one that does not exist resolves
    // to nothing and never matches. Only the program's folder is resolved, not the program itself.
    const QString folder = QFileInfo(installedFolder).canonicalFilePath();
    return !folder.isEmpty() && QFileInfo(QFileInfo(program).absolutePath()).canonicalFilePath() == folder;
}

// Escapes in two layers, quoting for Exec first and the file's string escape last: /a b/$x becomes
// "/a b/\$x", then "/a b/\\$x" in the file.
std::optional<QString> LoginItem::execArgument(const QString& program)
{
    QString quoted;
    bool needsQuotes = program.isEmpty();
    for (QChar c : program) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
        if (QStringLiteral(" \t'\"\\><~|&;$*?#()`=").contains(c))
            needsQuotes = true;
        if (QStringLiteral("\"`$\\").contains(c))
            quoted += QLatin1Char('\\');
        // A lone percent sign would start a field code.
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    if (needsQuotes)
        quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // The value is a desktop-entry string, where a backslash escapes again.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}
