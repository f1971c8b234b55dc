#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// "--help" and "--version": print the usage or the version to standard output
// and exit 0, as command-line programs do, without a display and without
// touching a running copy.
class InfoCommand {
public:
    // The text the arguments (the program name first) ask for, if any.
    static std::optional<QString> text(const QStringList& arguments, const QString& version);
    // Prints it and gives the exit status; none when the application should start.
    static std::optional<int> run(const QStringList& arguments, const QString& version);
    static QString usage();
};
