/*
 * Decodes a correction and takes its amounts out of stored days. decode checks the complete input
 * before returning anything, so a malformed part never leads to a half-applied correction. apply
 * then walks the subtract list, computes each corrected day with subtracted, lays any new longest
 * or nearest look over it and puts it back in the map. It changes only the map it is given;
 * writing the result to disk is up to the caller.
 */
#include "activity/ActivityCorrection.h"

#include "activity/ActivityCodec.h"
#include "activity/Saturating.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// One value that is not a finite number fails the whole map. Negative values pass here and are
// skipped later, in apply.
std::optional<std::map<QString, double>> decodeLooks(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    std::map<QString, double> looks;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto seconds = ActivityCodec::number(it.value());
        if (!seconds)
            return std::nullopt;
        looks.emplace(it.key(), *seconds);
    }
    return looks;
}

// A correction only takes counts out: a negative amount would add them, so it
// counts as nothing.
std::int64_t lessCount(std::int64_t stored, std::int64_t amount)
{
    // With 5 stored, an amount of 7 gives -2 and so 0, while an amount of -3 is raised to 0 and
    // leaves 5.
    const std::int64_t difference = Saturating::subtract(stored, std::max<std::int64_t>(amount, 0));
    return difference < 1 ? 0 : difference;
}

double lessTime(double stored, double amount)
{
    const double difference = Saturating::subtract(stored, std::max(amount, 0.0));
    return difference < 0 ? 0 : difference;
}

}

std::optional<ActivityCorrection> ActivityCorrection::decode(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;

    ActivityCorrection correction;
    if (document.isObject()) {
        const QJsonObject object = document.object();
        auto subtract = ActivityCodec::decodeDays(object.value(QLatin1String("subtract")));
        auto longest = decodeLooks(object.value(QLatin1String("longestLook")));
        auto nearest = decodeLooks(object.value(QLatin1String("nearestLook")));
        // A missing key decodes as undefined and fails here, so a correction without new looks in
        // this form still needs empty objects for them.
        if (!subtract || !longest || !nearest)
            return std::nullopt;
        correction.subtract = std::move(*subtract);
        correction.longestLook = std::move(*longest);
        correction.nearestLook = std::move(*nearest);
        return correction;
    }
    if (!document.isArray())
        return std::nullopt;
    auto subtract = ActivityCodec::decodeDays(document.array());
    if (!subtract)
        return std::nullopt;
    correction.subtract = std::move(*subtract);
    return correction;
}

Activity::Day ActivityCorrection::subtracted(const Activity::Day& stored, const Activity::Day& amounts)
{
    // Starting from a copy keeps the date and the number of hours, and leaves both looks in place
    // unless they are cleared below.
    Activity::Day day = stored;
    day.watched = lessTime(stored.watched, amounts.watched);
    day.atDesk = lessTime(stored.atDesk, amounts.atDesk);
    day.blurredForLooks = lessTime(stored.blurredForLooks, amounts.blurredForLooks);
    day.people = lessCount(stored.people, amounts.people);
    day.passing = lessCount(stored.passing, amounts.passing);
    day.lookers = lessCount(stored.lookers, amounts.lookers);
    day.looks = lessCount(stored.looks, amounts.looks);
    day.winks = lessCount(stored.winks, amounts.winks);
    day.palms = lessCount(stored.palms, amounts.palms);
    day.fists = lessCount(stored.fists, amounts.fists);
    day.covers = lessCount(stored.covers, amounts.covers);
    for (size_t i = 0; i < day.hours.size(); ++i) {
        // An index past the end of the amounts gets a zero record: with 24 stored hours and 2 in
        // the amounts, hours 2 to 23 stay as they are. Extra hours in the amounts are ignored.
        const Activity::Hour less = i < amounts.hours.size() ? amounts.hours[i] : Activity::Hour{};
        Activity::Hour& hour = day.hours[i];
        hour.people = lessCount(hour.people, less.people);
        hour.passing = lessCount(hour.passing, less.passing);
        hour.lookers = lessCount(hour.lookers, less.lookers);
        hour.looks = lessCount(hour.looks, less.looks);
    }
    // The longest and nearest looks are not amounts: one that matches the
    // subtracted day's came from what is being taken out, so it goes.
    if (stored.longestLook == amounts.longestLook)
        day.longestLook = 0;
    // The comparison is exact: 1.5 against 1.5 clears the look, 1.5 against 1.4 keeps it.
    if (stored.nearestLook && amounts.nearestLook && *stored.nearestLook == *amounts.nearestLook)
        day.nearestLook.reset();
    return day;
}

void ActivityCorrection::apply(std::map<QString, Activity::Day>& days) const
{
    // A date listed twice is corrected twice, the second time from the first result: 10 people
    // less 3 and then less 4 leaves 3. New looks are reached only through this list, so their date
    // needs an entry in it.
    for (const Activity::Day& amounts : subtract) {
        auto found = days.find(amounts.date);
        if (found == days.end())
            continue;
        // Subtraction comes first because it may clear a look; done afterwards, it could wipe out
        // the new value set below.
        Activity::Day day = subtracted(found->second, amounts);
        // No look lasts or stands less than nothing: such a value is ignored.
        if (auto it = longestLook.find(day.date); it != longestLook.end() && it->second >= 0)
            day.longestLook = it->second;
        if (auto it = nearestLook.find(day.date); it != nearestLook.end() && it->second >= 0)
            day.nearestLook = it->second;
        found->second = std::move(day);
    }
}
