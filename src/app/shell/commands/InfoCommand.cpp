/*
 * Answers the help and version flags by printing to standard output and giving an exit status. An
 * empty result from run means neither flag was present and the launch should go on. It needs no
 * running application.
 */
#include "app/shell/commands/InfoCommand.h"

#include <cstdio>

std::optional<QString> InfoCommand::text(const QStringList& arguments, const QString& version)
{
    // Starts after the program name, and the first known flag wins: "--version --help" prints the
    // version. Other arguments are passed over, so a flag after a link still counts.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return usage();
        if (argument == QLatin1String("--version"))
            return QStringLiteral("peeklid ") + version + QLatin1Char('\n');
    }
    return std::nullopt;
}

std::optional<int> InfoCommand::run(const QStringList& arguments, const QString& version)
{
    const auto output = text(arguments, version);
    if (!output)
        return std::nullopt;
    // Written as UTF-8 with an explicit length, whatever the language setting. The text brings its
    // own final newline, so none is added.
    const QByteArray bytes = output->toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return 0;
}

QString InfoCommand::usage()
{
    return QStringLiteral(
        "Usage: peeklid [LINK...]\n"
        "       peeklid --report today|yesterday|week|month|all PATH\n"
        "       peeklid --help | --version\n"
        "\n"
        "Keeps what is on your screens away from other people's eyes. Without arguments it\n"
        "starts Peeklid in the system tray, or opens the settings of the copy already running.\n"
        "\n"
        "  LINK             a peeklid: link for the running copy, e.g. 'peeklid://blur?seconds=10';\n"
        "                   hosts: blur, on, show, off, clear, settings, watch-on, watch-off,\n"
        "                   watch-test; any other host blurs or shows the screen under the pointer\n"
        "  --report PERIOD PATH\n"
        "                   writes the activity report as a PDF and exits, without a display\n"
        "  --help           prints this text\n"
        "  --version        prints the version\n");
}
