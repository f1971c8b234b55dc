/*
 * Judges one expectation of a scene against the record of a run and puts into words what was
 * expected and what was measured. `SceneCheck::of` sends blur, show and lastCaught to
 * `eventCheck`, the day's counts to `activityCheck` and the other kinds to `sampledCheck`. Sampled
 * kinds go through `factOf`, whose reader answers yes, no or nothing for a sample; `timedCheck`
 * uses the same reader to find the moment an event is timed from. Limits are evaluated with the
 * record's rules, so one script can mean different numbers under different sensitivities.
 */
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

// A closed stretch of scene time. In doubles 3 * 0.1 comes out slightly above 0.3, and the slack
// keeps such a sample inside a window that ends at 0.3.
struct Window {
    double from = 0;
    double to = 0;
    bool holds(double t) const { return t >= from - slack && t <= to + slack; }
    QString text() const { return seconds(from) + QStringLiteral("–") + seconds(to); }
};

// An expectation without an end covers the whole run: `to` becomes the duration, and `from` is set
// back to 0 whatever it was.
Window windowOf(const Expect& e, const SceneRecord& record)
{
    Window w{e.from.value(record.rules), e.to ? e.to->value(record.rules) : record.duration};
    if (!e.to)
        w.from = 0;
    return w;
}

// These words are compared with the role a script names, so they must keep the spelling that
// scripts use.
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

// A fact read from each sample, with its words.
struct Fact {
    QString name;
    // True or false when the sample answers, nullopt when it says nothing. `sampledCheck` passes
    // over a nullopt, while `timedCheck` counts it as not holding.
    std::function<std::optional<bool>(const SceneRecord::Sample&)> read;
};

// Declared ahead because `timedCheck` needs it and stands before its definition.
Fact factOf(const Expect& e, const SceneScript& script, const SceneRecord& record);

// Needs at least one limit, since `high` is read whenever `low` is missing. Limits 3 and 3 give "=
// 3", 0.1 and 0.5 give "in 0.1…0.5", and 0.1 alone as `low` gives "≥ 0.1", each followed by the
// unit.
QString bounds(const std::optional<double>& low, const std::optional<double>& high, const QString& unit)
{
    if (low && high && *low == *high)
        return QStringLiteral("= ") + number(*low) + unit;
    if (low && high)
        return QStringLiteral("in %1…%2%3").arg(number(*low), number(*high), unit);
    return low ? QStringLiteral("≥ ") + number(*low) + unit : QStringLiteral("≤ ") + number(*high) + unit;
}

// A blur or show timed from the first or last moment an actor's fact held.
SceneCheck timedCheck(const Expect& e, const SceneScript& script, const SceneRecord& record, const QString& what,
                      const std::vector<double>& times)
{
    // A bare expectation with just the anchor's kind and actor, so that `factOf` builds the reader
    // it would build for a sampled check. The limits stay out of it: they bound the delay, not the
    // fact.
    Expect anchorFact;
    anchorFact.kind = e.after->kind;
    anchorFact.actor = e.after->actor;
    const Fact fact = factOf(anchorFact, script, record);
    // For "first", `!anchor` lets one match through; for "last", each match replaces the one
    // before. An actor tracked from 1 s to 3 s gives 1 or 3. All samples of the run are searched
    // here, while `times` has already been cut to the window.
    std::optional<double> anchor;
    for (const SceneRecord::Sample& s : record.samples)
        if (fact.read(s).value_or(false) && (e.after->last || !anchor))
            anchor = s.t;
    const std::optional<double> low = e.atLeast ? std::optional(e.atLeast->value(record.rules)) : std::nullopt;
    const std::optional<double> high = e.atMost ? std::optional(e.atMost->value(record.rules)) : std::nullopt;
    const QString moment = fact.name + (e.after->last ? QStringLiteral(" last") : QStringLiteral(" first"));
    SceneCheck check;
    check.expected = QStringLiteral("%1 after %2, %3").arg(what, moment, bounds(low, high, QStringLiteral(" s")));
    // Without an anchor there is no delay to measure, so the check is returned with `held` still
    // false, even when events did happen.
    if (!anchor) {
        check.measured = fact.name + QStringLiteral(" never");
        return check;
    }
    // Takes the first event at or after the anchor, which needs `times` in ascending order.
    // Earlier events are passed over, and the slack lets an event at the very moment of the anchor
    // count with a delay of about 0.
    const auto next = std::find_if(times.begin(), times.end(), [&](double t) { return t >= *anchor - slack; });
    if (next == times.end()) {
        check.measured = QStringLiteral("no %1 after %2 at %3").arg(what, moment, seconds(*anchor));
        return check;
    }
    const double delay = *next - *anchor;
    check.measured = QStringLiteral("%1 at %2, %3 s after %4 at %5")
                         .arg(what, seconds(*next), QString::number(delay, 'f', 3), moment, seconds(*anchor));
    // A missing limit is met by itself. With the anchor at 2.00 s and the event at 2.10 s the
    // delay is 0.1: it holds under `atMost` 0.15 and fails under 0.05.
    check.held = (!low || delay >= *low - slack) && (!high || delay <= *high + slack);
    return check;
}

// Events at times: the blurred set growing or shrinking, or `lastCaught` set.
SceneCheck eventCheck(const Expect& e, const SceneScript& script, const SceneRecord& record)
{
    const bool blur = e.kind == Kind::blur;
    const QString what = e.kind == Kind::lastCaught ? QStringLiteral("lastCaught set")
                         : blur                     ? QStringLiteral("blur")
                                                    : QStringLiteral("show");
    const Window w = windowOf(e, record);
    std::vector<double> times;
    // These times come from their own list; the loop over cover events below then skips every
    // event for this kind.
    if (e.kind == Kind::lastCaught) {
        for (double t : record.caught)
            if (w.holds(t))
                times.push_back(t);
    }
    for (const SceneRecord::CoverEvent& event : record.events) {
        if (e.kind == Kind::lastCaught || event.blur != blur || !w.holds(event.t))
            continue;
        // One event must include all the listed screens. A blur of 1 and 2 together counts for [1,
        // 2], but a blur of 1 followed by a separate blur of 2 does not.
        if (e.screens && !std::all_of(e.screens->begin(), e.screens->end(),
                                      [&](uint32_t id) { return event.screens.count(id) > 0; }))
            continue;
        times.push_back(event.t);
    }
    // An anchor takes precedence: `count` and the quantifier are not looked at once `after` is
    // given. The window and screens have already thinned out `times`.
    if (e.after)
        return timedCheck(e, script, record, what, times);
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
    // A count is exact and goes before the quantifier, so 2 events fail a count of 1.
    if (e.count) {
        // The number goes in first, and the three texts follow in one call, so a percent sign
        // inside a text is not taken for a placeholder.
        check.expected = QStringLiteral("%1 %2%3 within %4").arg(*e.count).arg(what, screens, w.text());
        check.held = int(times.size()) == *e.count;
    } else if (e.quantifier == Quantifier::never) {
        check.expected = QStringLiteral("no ") + what + screens + QStringLiteral(" within ") + w.text();
        check.held = times.empty();
    } else {
        // Both `within` and `always` end here: for events, one inside the window is enough.
        check.expected = what + screens + QStringLiteral(" within ") + w.text();
        check.held = !times.empty();
    }
    return check;
}

// Pairs the words for a fact with its reader. The readers capture copies, not references to `e`,
// so they stay usable after the expectation is gone, as `timedCheck` needs for less than its own
// scope. Kinds without an actor must return before `e.actor` is read.
Fact factOf(const Expect& e, const SceneScript& script, const SceneRecord& record)
{
    if (e.kind == Kind::someoneLooking)
        return {QStringLiteral("someone looking"),
                [](const SceneRecord::Sample& s) -> std::optional<bool> { return s.someoneLooking; }};
    if (e.kind == Kind::seat)
        return {QStringLiteral("watchSeat stored"),
                [](const SceneRecord::Sample& s) -> std::optional<bool> { return s.seat; }};
    if (e.kind == Kind::profile) {
        const std::optional<double> low = e.atLeast ? std::optional(e.atLeast->value(record.rules)) : std::nullopt;
        const std::optional<double> high = e.atMost ? std::optional(e.atMost->value(record.rules)) : std::nullopt;
        // The limits are worked out once here and compared with each sample without slack, so a
        // count equal to a limit meets it.
        return {QStringLiteral("profile prints ") + bounds(low, high, QString()),
                [low, high](const SceneRecord::Sample& s) -> std::optional<bool> {
                    return (!low || s.profile >= *low) && (!high || s.profile <= *high);
                }};
    }
    if (e.kind == Kind::ignored) {
        QString words = QStringLiteral("watchIgnored holds");
        if (e.count)
            words += QStringLiteral(" %1 spot%2").arg(*e.count).arg(*e.count == 1 ? "" : "s");
        if (e.learned)
            words += *e.learned ? QStringLiteral(", learned") : QStringLiteral(", chosen");
        return {words, [count = e.count, learned = e.learned](const SceneRecord::Sample& s) -> std::optional<bool> {
                    // The number of spots must match exactly, before anything is asked of the
                    // spots themselves.
                    if (count && int(s.ignored.size()) != *count)
                        return false;
                    // Every spot must be of the wanted sort; a fifth number of 1 marks a learned
                    // one. `all_of` is true for an empty list, so `learned` without `count` also
                    // holds while no spot is stored.
                    return !learned || std::all_of(s.ignored.begin(), s.ignored.end(), [&](const auto& spot) {
                               return (spot[4] == 1) == *learned;
                           });
                }};
    }
    // From here on the kind needs an actor. The same index picks the actor in the script and in
    // each sample, so both lists must keep one order.
    const size_t i = *e.actor;
    const QString who = script.actors[i].name;
    // Only analyses say anything of the actors.
    const auto actor = [i](const SceneRecord::Sample& s) -> const SceneRecord::ActorSample* {
        return s.analysed ? &s.actors[i] : nullptr;
    };
    switch (e.kind) {
    // An actor out of view gives no answer rather than a no. This lets "always looking" hold over
    // a window that runs on after the actor has left. The caught, you and walking kinds follow the
    // same rule.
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
    case Kind::walking:
        return {who + QStringLiteral(" walking"), [actor](const auto& s) -> std::optional<bool> {
                    const auto* a = actor(s);
                    return a && a->inView ? std::optional<bool>(a->walking) : std::nullopt;
                }};
    // Unlike its neighbours this does not ask for `inView`: an analysed sample without a track is
    // a plain no, so "always seen" fails once the actor is gone.
    case Kind::seen:
        return {who + QStringLiteral(" tracked"), [actor](const auto& s) -> std::optional<bool> {
                    const auto* a = actor(s);
                    return a ? std::optional<bool>(a->tracked) : std::nullopt;
                }};
    // A missing limit becomes an infinity, so the reader needs just one comparison for all cases.
    // The slack makes evidence that sums up to a hair below the limit still count.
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
    // The role must match as a whole, the label just in part, and either may be left empty to
    // accept anything. An actor in view for whom no face is shown has no role, and that reads as
    // false, not as unknown.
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
    // The reader stays empty, and calling an empty std::function throws. Events and activity must
    // therefore be sent elsewhere before this is reached.
    default: return {};
    }
}

// One pass finds the first yes, the first no and the number of answers; the quantifier then
// decides which of them matter.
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
        // Silent samples count neither way and do not raise `read`.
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
        // One yes anywhere in the window is enough, whatever the other samples say.
        check.held = first.has_value();
        check.measured = first ? QStringLiteral("first at ") + seconds(*first) : QStringLiteral("never");
        break;
    case Quantifier::always:
        check.expected = fact.name + QStringLiteral(" all through ") + w.text();
        // At least one answer is required. Otherwise an actor who never came into view would
        // satisfy "always" by default.
        check.held = read > 0 && !firstNot;
        check.measured = read == 0  ? QStringLiteral("not in view")
                         : firstNot ? QStringLiteral("not at ") + seconds(*firstNot)
                                    : QStringLiteral("all through");
        break;
    case Quantifier::never:
        check.expected = QStringLiteral("never ") + fact.name + QStringLiteral(" within ") + w.text();
        // Here silence is enough: with no answers at all there is no yes, and the check holds.
        check.held = !first;
        check.measured = first ? QStringLiteral("at ") + seconds(*first) : QStringLiteral("never");
        break;
    }
    return check;
}

// Compares one total of the whole run, so neither the window nor the quantifier plays a part.
SceneCheck activityCheck(const Expect& e, const SceneRecord& record)
{
    const Activity::Day& day = record.activity;
    // Scripts name the totals by these keys. With no look at all `nearestLook` counts as 0, which
    // meets any `atMost` of 0 or more.
    const std::map<QString, double> values{
        {QStringLiteral("people"), double(day.people)},   {QStringLiteral("passing"), double(day.passing)},
        {QStringLiteral("lookers"), double(day.lookers)}, {QStringLiteral("looks"), double(day.looks)},
        {QStringLiteral("watched"), day.watched},         {QStringLiteral("atDesk"), day.atDesk},
        {QStringLiteral("longestLook"), day.longestLook}, {QStringLiteral("nearestLook"), day.nearestLook.value_or(0)},
        {QStringLiteral("winks"), double(day.winks)},     {QStringLiteral("palms"), double(day.palms)},
        {QStringLiteral("fists"), double(day.fists)},     {QStringLiteral("covers"), double(day.covers)},
        {QStringLiteral("blurredForLooks"), day.blurredForLooks}};
    // `at` throws std::out_of_range for a name that is not in the map, instead of adding it with a
    // value of 0.
    const double value = values.at(e.field);
    const double low = e.atLeast ? e.atLeast->value(record.rules) : -std::numeric_limits<double>::infinity();
    const double high = e.atMost ? e.atMost->value(record.rules) : std::numeric_limits<double>::infinity();
    SceneCheck check;
    // Two equal limits read as an equality: 1 and 1 print "= 1", and a value of 1 lies within
    // both.
    check.expected = e.atLeast && e.atMost && low == high ? QStringLiteral("activity %1 = %2").arg(e.field, number(low))
                     : e.atLeast && e.atMost ? QStringLiteral("activity %1 in %2…%3").arg(e.field, number(low), number(high))
                     : e.atLeast             ? QStringLiteral("activity %1 ≥ %2").arg(e.field, number(low))
                                             : QStringLiteral("activity %1 ≤ %2").arg(e.field, number(high));
    check.measured = e.field + ' ' + number(value);
    check.held = value >= low - slack && value <= high + slack;
    return check;
}

}  // namespace

// Kinds not listed fall through to sampling, so a new sampled kind needs a case in `factOf` but
// none here.
SceneCheck SceneCheck::of(const Expect& expect, const SceneScript& script, const SceneRecord& record)
{
    switch (expect.kind) {
    case Kind::blur:
    case Kind::show:
    case Kind::lastCaught: return eventCheck(expect, script, record);
    case Kind::activity: return activityCheck(expect, record);
    default: return sampledCheck(expect, script, record);
    }
}
