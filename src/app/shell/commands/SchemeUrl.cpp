/*
 * Cuts a URL's text apart by hand: the fragment goes first, then scheme, query and authority are
 * taken in turn from what is left in `rest`, and the path is dropped. The query is kept as written
 * and decoded only when an item is looked up, so an encoded separator never splits one.
 */
#include "app/shell/commands/SchemeUrl.h"

#include <QUrl>

namespace {
bool isSchemeChar(QChar c, bool first)
{
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
        return true;
    if (first)
        return false;
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-') ||
           c == QLatin1Char('.');
}

QString decoded(const QString& part) { return QUrl::fromPercentEncoding(part.toUtf8()); }
}

SchemeUrl SchemeUrl::parse(const QString& text)
{
    SchemeUrl url;
    QString rest = text;
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        rest.truncate(hash);

    // A colon counts only when all before it can be a scheme: "a/b:c" has none and stays whole.
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool valid = true;
        for (qsizetype i = 0; i < colon && valid; ++i)
            valid = isSchemeChar(rest.at(i), i == 0);
        if (valid) {
            url.scheme_ = rest.left(colon);
            rest = rest.mid(colon + 1);
        }
    }

    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        url.query_ = rest.mid(question + 1);
        rest.truncate(question);
    }

    if (!rest.startsWith(QLatin1String("//")))
        return url;
    QString authority = rest.mid(2);
    const qsizetype slash = authority.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        authority.truncate(slash);
    // The last "@" ends the user info: "u@v@host:80" leaves "host:80".
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        authority = authority.mid(at + 1);
    QString host;
    // Brackets mark an IPv6 address, whose own colons must not be taken for the port's: "[::1]:80"
    // gives "::1".
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        host = close >= 0 ? authority.mid(1, close - 1) : authority.mid(1);
    } else {
        const qsizetype port = authority.lastIndexOf(QLatin1Char(':'));
        host = port >= 0 ? authority.left(port) : authority;
    }
    if (!host.isEmpty())
        url.host_ = decoded(host);
    return url;
}

std::optional<std::optional<QString>> SchemeUrl::queryItem(const QString& name) const
{
    if (!query_)
        return std::nullopt;
    // Split first, decode after: "a%26b=1" is one item named "a&b" with the value "1".
    for (const QString& item : query_->split(QLatin1Char('&'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString itemName = decoded(equals >= 0 ? item.left(equals) : item);
        if (itemName != name)
            continue;
        if (equals < 0)
            return std::optional<QString>{};
        return std::optional<QString>{decoded(item.mid(equals + 1))};
    }
    return std::nullopt;
}
