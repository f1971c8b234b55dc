/*
 * Turns blur scopes into stored names and titles, and names back into scopes. fromName() compares
 * against name(), so both directions use one spelling.
 */
#include "settings/BlurScope.h"

QString BlurScopeInfo::name(BlurScope scope)
{
    switch (scope) {
    case BlurScope::all: return QStringLiteral("all");
    case BlurScope::own: return QStringLiteral("own");
    case BlurScope::chosen: return QStringLiteral("chosen");
    }
    return {};
}

std::optional<BlurScope> BlurScopeInfo::fromName(const QString& name)
{
    // A scope missing from this array would be written but not recognised when read back. The
    // match is case-sensitive: "All" gives none.
    for (BlurScope scope : all)
        if (BlurScopeInfo::name(scope) == name)
            return scope;
    return std::nullopt;
}

QString BlurScopeInfo::title(BlurScope scope)
{
    switch (scope) {
    case BlurScope::all: return QStringLiteral("All screens together");
    case BlurScope::own: return QStringLiteral("Only the screen I'm using");
    case BlurScope::chosen: return QStringLiteral("Screens I choose");
    }
    return {};
}
