#pragma once

#include <QString>

#include <optional>

// A URL as its text says it, read by the generic URL syntax without changing a
// thing: scheme and host keep their case, so callers can compare them exactly.
// Lenient: text that is no valid URL still yields whatever parts it has.
class SchemeUrl {
public:
    static SchemeUrl parse(const QString& text);

    // None when the text does not start with "name:".
    const std::optional<QString>& scheme() const { return scheme_; }
    // The authority's host, percent-decoded; none when there is no "//" part or
    // it names no host.
    const std::optional<QString>& host() const { return host_; }
    // The first query item with this exact name: none when there is no such
    // item; an item without "=" has no value (inner none).
    std::optional<std::optional<QString>> queryItem(const QString& name) const;

private:
    std::optional<QString> scheme_;
    std::optional<QString> host_;
    std::optional<QString> query_;
};
