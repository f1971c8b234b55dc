/*
 * Maps each look to its stored name and its settings title, and a stored name back to its look.
 */
#include "settings/Look.h"

QString LookInfo::name(Look look)
{
    switch (look) {
    case Look::dark: return QStringLiteral("dark");
    case Look::light: return QStringLiteral("light");
    case Look::clear: return QStringLiteral("clear");
    case Look::solid: return QStringLiteral("solid");
    }
    return {};
}

std::optional<Look> LookInfo::fromName(const QString& name)
{
    // Compares with name() exactly, including case, so the two directions cannot disagree; a look
    // left out of `all` would never be found.
    for (Look look : all)
        if (LookInfo::name(look) == name)
            return look;
    return std::nullopt;
}

QString LookInfo::title(Look look)
{
    switch (look) {
    case Look::dark: return QStringLiteral("Dark glass");
    case Look::light: return QStringLiteral("Light glass");
    case Look::clear: return QStringLiteral("Blur only");
    case Look::solid: return QStringLiteral("Solid cover");
    }
    return {};
}

QColor LookInfo::solidColor() { return QColor(14, 16, 21, 255); }
