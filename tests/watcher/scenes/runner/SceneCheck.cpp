#include "watcher/scenes/runner/SceneCheck.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace {

using Expect = SceneScript::Expect;
using Kind = SceneScript::ExpectKind;
using Quantifier = SceneScript::Quantifier;

// A little slack on window edges, for times that are sums of fractions.
constexpr double slack = 1e-6;

QString seconds(double t)
{
    return QStringLiteral("%1 s").arg(t, 0, 'f', 2);
}

QString number(double v)
{
    return QString::number(v, 'g', 6);
}

struct Window {
    double from = 0;
    double to = 0;
    bool holds(double t) const { return t >= from - slack && t <= to + slack; }
    QString text() const { return seconds(from) + QStringLiteral("–") + seconds(to); }
};

Window windowOf(const Expect& e, const SceneRecord& record)
{
    Window w{e.from.value(record.rules), e.to ? e.to->value(record.rules) : record.duration};
    if (!e.to)
        w.from = 0;
    return w;
}

QString roleName(WatchFace::Role role)
{
    switch (role) {
    case WatchFace::Role::you: return QStringLiteral("you");
    case WatchFace::Role::away: return QStringLiteral("away");
    case WatchFace::Role::counting: return QStringLiteral("counting");
    case WatchFace::Role::looking: return QStringLiteral("looking");
    case WatchFace::Role::picture: return QStringLiteral("picture");
    case WatchFace::Role::ignored: return QStringLiteral("ignored");
    }
    return {};
}

SceneCheck coverCheck(const Expect& e, const SceneRecord& record)
{
    const bool blur = e.kind == Kind::blur;
    const QString what = blur ? QStringLiteral("blur") : QStringLiteral("show");
    const Window w = windowOf(e, record);
    std::vector<double> times;
    for (const SceneRecord::CoverEvent& event : record.events) {
        if (event.blur != blur || !w.holds(event.t))
            continue;
        if (e.screens && !std::all_of(e.screens->begin(), e.screens->end(),
                                      [&](uint32_t id) { return event.screens.count(id) > 0; }))
            continue;
        times.push_back(event.t);
    }
    QString screens;
    if (e.screens) {
        QStringList ids;
        for (uint32_t id : *e.screens)
            ids << QString::number(id);
        screens = QStringLiteral(" of screen ") + ids.join(QStringLiteral(", "));
    }
    SceneCheck check;
    QStringList at;
    for (double t : times)
        at << seconds(t);
    check.measured = times.empty() ? QStringLiteral("no ") + what
                                   : what + QStringLiteral(" at ") + at.join(QStringLiteral(", "));
    if (e.count) {
        check.expected = QStringLiteral("%1 %2%3 within %4").arg(*e.count).arg(what, screens, w.text());
        check.held = int(times.size()) == *e.count;
    } else if (e.quantifier == Quantifier::never) {
        check.expected = QStringLiteral("no ") + what + screens + QStringLiteral(" within ") + w.text();
        check.held = times.empty();
    } else {
        check.expected = what + screens + QStringLiteral(" within ") + w.text();
        check.held = !times.empty();
    }
    return check;
}

// A fact read from each sample, with its words.
struct Fact {
    QString name;
    std::function<std::optional<bool>(const SceneRecord::Sample&)> read;
};

Fact factOf(const Expect& e, const SceneScript& script, const SceneRecord& record)
{
    if (e.kind == Kind::someoneLooking)
        return {QStringLiteral("someone looking"),
                [](const SceneRecord::Sample& s) -> std::optional<bool> { return s.someoneLooking; }};
    const size_t i = *e.actor;
    const QString who = script.actors[i].name;
    // Only analyses say anything of the actors.
    const auto actor = [i](const SceneRecord::Sample& s) -> const SceneRecord::ActorSample* {
        return s.analysed ? &s.actors[i] : nullptr;
    };
    switch (e.kind) {
    case Kind::looking:
        return {who + QStringLiteral(" judged looking"), [actor](const auto& s) -> std::optional<bool> {
                    const auto* a = actor(s);
                    return a && a->inView ? std::optional<bool>(a->looking) : std::nullopt;
                }};
    case Kind::caught:
        return {who + QStringLiteral(" caught"), [actor](const auto& s) -> std::optional<bool> {
                    const auto* a = actor(s);
                    return a && a->inView ? std::optional<bool>(a->caught) : std::nullopt;
                }};
    case Kind::you:
        return {who + QStringLiteral(" taken for the user"), [actor](const auto& s) -> std::optional<bool> {
                    const auto* a = actor(s);
                    return a && a->inView ? std::optional<bool>(a->you) : std::nullopt;
                }};
    case Kind::seen:
        return {who + QStringLiteral(" tracked"), [actor](const auto& s) -> std::optional<bool> {
                    const auto* a = actor(s);
                    return a ? std::optional<bool>(a->tracked) : std::nullopt;
                }};
    case Kind::evidence: {
        const double low = e.atLeast ? e.atLeast->value(record.rules) : -std::numeric_limits<double>::infinity();
        const double high = e.atMost ? e.atMost->value(record.rules) : std::numeric_limits<double>::infinity();
        QString bound = e.atLeast && e.atMost ? QStringLiteral("%1…%2 s").arg(number(low), number(high))
                        : e.atLeast           ? QStringLiteral("at least %1 s").arg(number(low))
                                              : QStringLiteral("at most %1 s").arg(number(high));
        return {who + QStringLiteral(" evidence ") + bound, [actor, low, high](const auto& s) -> std::optional<bool> {
                    const auto* a = actor(s);
                    if (!a || !a->inView)
                        return std::nullopt;
                    return a->evidence >= low - slack && a->evidence <= high + slack;
                }};
    }
    case Kind::role: {
        const QString role = e.role;
        const QString label = e.label;
        QString words = who + QStringLiteral(" shown");
        if (!role.isEmpty())
            words += QStringLiteral(" as ") + role;
        if (!label.isEmpty())
            words += QStringLiteral(" labelled \"") + label + '"';
        return {words, [actor, role, label](const auto& s) -> std::optional<bool> {
                    const auto* a = actor(s);
                    if (!a || !a->inView)
                        return std::nullopt;
                    return a->role && (role.isEmpty() || roleName(*a->role) == role) &&
                           (label.isEmpty() || a->label.contains(label));
                }};
    }
    default: return {};
    }
}

SceneCheck sampledCheck(const Expect& e, const SceneScript& script, const SceneRecord& record)
{
    const Fact fact = factOf(e, script, record);
    const Window w = windowOf(e, record);
    std::optional<double> first;
    std::optional<double> firstNot;
    int read = 0;
    for (const SceneRecord::Sample& s : record.samples) {
        if (!w.holds(s.t))
            continue;
        const std::optional<bool> value = fact.read(s);
        if (!value)
            continue;
        ++read;
        if (*value && !first)
            first = s.t;
        if (!*value && !firstNot)
            firstNot = s.t;
    }
    SceneCheck check;
    switch (e.quantifier) {
    case Quantifier::within:
        check.expected = fact.name + QStringLiteral(" within ") + w.text();
        check.held = first.has_value();
        check.measured = first ? QStringLiteral("first at ") + seconds(*first) : QStringLiteral("never");
        break;
    case Quantifier::always:
        check.expected = fact.name + QStringLiteral(" all through ") + w.text();
        check.held = read > 0 && !firstNot;
        check.measured = read == 0  ? QStringLiteral("not in view")
                         : firstNot ? QStringLiteral("not at ") + seconds(*firstNot)
                                    : QStringLiteral("all through");
        break;
    case Quantifier::never:
        check.expected = QStringLiteral("never ") + fact.name + QStringLiteral(" within ") + w.text();
        check.held = !first;
        check.measured = first ? QStringLiteral("at ") + seconds(*first) : QStringLiteral("never");
        break;
    }
    return check;
}

SceneCheck activityCheck(const Expect& e, const SceneRecord& record)
{
    const Activity::Day& day = record.activity;
    const std::map<QString, double> values{
        {QStringLiteral("people"), double(day.people)},   {QStringLiteral("passing"), double(day.passing)},
        {QStringLiteral("lookers"), double(day.lookers)}, {QStringLiteral("looks"), double(day.looks)},
        {QStringLiteral("watched"), day.watched},         {QStringLiteral("atDesk"), day.atDesk},
        {QStringLiteral("longestLook"), day.longestLook}, {QStringLiteral("nearestLook"), day.nearestLook.value_or(0)},
        {QStringLiteral("winks"), double(day.winks)},     {QStringLiteral("palms"), double(day.palms)},
        {QStringLiteral("fists"), double(day.fists)},     {QStringLiteral("covers"), double(day.covers)}};
    const double value = values.at(e.field);
    const double low = e.atLeast ? e.atLeast->value(record.rules) : -std::numeric_limits<double>::infinity();
    const double high = e.atMost ? e.atMost->value(record.rules) : std::numeric_limits<double>::infinity();
    SceneCheck check;
    check.expected = e.atLeast && e.atMost && low == high ? QStringLiteral("activity %1 = %2").arg(e.field, number(low))
                     : e.atLeast && e.atMost ? QStringLiteral("activity %1 in %2…%3").arg(e.field, number(low), number(high))
                     : e.atLeast             ? QStringLiteral("activity %1 ≥ %2").arg(e.field, number(low))
                                             : QStringLiteral("activity %1 ≤ %2").arg(e.field, number(high));
    check.measured = e.field + ' ' + number(value);
    check.held = value >= low - slack && value <= high + slack;
    return check;
}

}  // namespace

SceneCheck SceneCheck::of(const Expect& expect, const SceneScript& script, const SceneRecord& record)
{
    switch (expect.kind) {
    case Kind::blur:
    case Kind::show: return coverCheck(expect, record);
    case Kind::activity: return activityCheck(expect, record);
    default: return sampledCheck(expect, script, record);
    }
}
