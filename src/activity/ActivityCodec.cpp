/*
 * Converts day records to JSON and back. Decoding runs from decodeDays through decodeDay to
 * decodeHour, and each returns nothing as soon as a part fails, so a caller gets the complete list
 * or none of it. Named fields go through one Reader per object, which remembers a failure and
 * leaves the number checks to integer() and number(). Encoding takes the opposite path, from
 * encode through toJson to hourJson. The key names in each decoder and its writer must stay in
 * step: a key required by only the decoder makes every file written without it unreadable.
 */
#include "activity/ActivityCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>

#include <cmath>

namespace {

// Reads the named keys of an object into fields, failing on the first one
// that is missing or of the wrong kind.
class Reader {
public:
    // Keeps a reference, not a copy, so the object must outlive the reader; the decoders below
    // hold it in a local declared just before.
    explicit Reader(const QJsonObject& object) : object_(object) {}

    bool ok() const { return ok_; }

    // A missing key yields an undefined value, which is not a number and so fails like a wrong
    // kind. On failure the field keeps what it held.
    void integer(const char* key, std::int64_t& field)
    {
        if (!ok_)
            return;
        const auto value = ActivityCodec::integer(object_.value(QLatin1String(key)));
        ok_ = value.has_value();
        if (ok_)
            field = *value;
    }
    void number(const char* key, double& field)
    {
        if (!ok_)
            return;
        const auto value = ActivityCodec::number(object_.value(QLatin1String(key)));
        ok_ = value.has_value();
        if (ok_)
            field = *value;
    }
    void optionalNumber(const char* key, std::optional<double>& field)
    {
        if (!ok_)
            return;
        const QJsonValue raw = object_.value(QLatin1String(key));
        if (raw.isUndefined() || raw.isNull()) {
            field.reset();
            return;
        }
        // A value that is present must still be a finite number: a string here fails the whole
        // object instead of counting as absent.
        field = ActivityCodec::number(raw);
        ok_ = field.has_value();
    }
    void text(const char* key, QString& field)
    {
        if (!ok_)
            return;
        const QJsonValue raw = object_.value(QLatin1String(key));
        ok_ = raw.isString();
        if (ok_)
            field = raw.toString();
    }

private:
    const QJsonObject& object_;
    // Once false it stays false, because each reading method returns early before assigning it.
    // Callers can therefore chain reads and test ok() once at the end.
    bool ok_ = true;
};

std::optional<Activity::Hour> decodeHour(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Reader read(object);
    Activity::Hour hour;
    read.integer("lookers", hour.lookers);
    read.integer("looks", hour.looks);
    read.integer("passing", hour.passing);
    read.integer("people", hour.people);
    if (!read.ok())
        return std::nullopt;
    return hour;
}

// The qint64 casts pick the integer constructor of QJsonValue, which keeps counters above 2^53
// exact; going through double would round them.
QJsonObject hourJson(const Activity::Hour& hour)
{
    return QJsonObject{
        {QStringLiteral("lookers"), qint64(hour.lookers)},
        {QStringLiteral("looks"), qint64(hour.looks)},
        {QStringLiteral("passing"), qint64(hour.passing)},
        {QStringLiteral("people"), qint64(hour.people)},
    };
}

}

std::optional<std::int64_t> ActivityCodec::integer(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Whole numbers that fit come from the parser as exact integers.
    const QVariant exact = value.toVariant();
    // Taken before the double path because a double can't hold every large count: 9007199254740993
    // would come back as 9007199254740992.
    if (exact.typeId() == QMetaType::LongLong)
        return exact.toLongLong();
    const double d = value.toDouble();
    // 2^63 is exactly representable; the range is [-2^63, 2^63).
    constexpr double limit = 9223372036854775808.0;
    // The range is tested before the cast, since converting an out-of-range double to an integer
    // is undefined. The upper bound is excluded because 2^63 is one more than the largest 64-bit
    // value, while -2^63 itself fits.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -limit || d >= limit)
        return std::nullopt;
    return static_cast<std::int64_t>(d);
}

// Whole numbers pass too, as JSON has one number type: 3 is read as 3.0. Negative values are not
// rejected here.
std::optional<double> ActivityCodec::number(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<Activity::Day> ActivityCodec::decodeDay(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Reader read(object);
    Activity::Day day;
    read.number("atDesk", day.atDesk);
    read.number("blurredForLooks", day.blurredForLooks);
    read.integer("covers", day.covers);
    read.text("date", day.date);
    read.integer("fists", day.fists);
    read.number("longestLook", day.longestLook);
    read.integer("lookers", day.lookers);
    read.integer("looks", day.looks);
    read.optionalNumber("nearestLook", day.nearestLook);
    read.integer("palms", day.palms);
    read.integer("passing", day.passing);
    read.integer("people", day.people);
    read.number("watched", day.watched);
    read.integer("winks", day.winks);
    // Tested before the hours are read, because the list below is checked by hand and does not go
    // through the reader.
    if (!read.ok())
        return std::nullopt;
    const QJsonValue hours = object.value(QLatin1String("hours"));
    if (!hours.isArray())
        return std::nullopt;
    const QJsonArray list = hours.toArray();
    day.hours.reserve(size_t(list.size()));
    // The list may have any length, including none, but a single bad hour rejects the whole day.
    for (const QJsonValue& item : list) {
        auto hour = decodeHour(item);
        if (!hour)
            return std::nullopt;
        day.hours.push_back(*hour);
    }
    return day;
}

// An empty array gives an empty list, which is a success and distinct from the nothing returned
// for bad input.
std::optional<std::vector<Activity::Day>> ActivityCodec::decodeDays(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray list = value.toArray();
    std::vector<Activity::Day> days;
    days.reserve(size_t(list.size()));
    for (const QJsonValue& item : list) {
        auto day = decodeDay(item);
        if (!day)
            return std::nullopt;
        days.push_back(std::move(*day));
    }
    return days;
}

QJsonObject ActivityCodec::toJson(const Activity::Day& day)
{
    QJsonArray hours;
    for (const Activity::Hour& hour : day.hours)
        hours.append(hourJson(hour));
    // QJsonObject keeps its keys sorted, so the written order is the sorted one.
    QJsonObject object{
        {QStringLiteral("atDesk"), day.atDesk},
        {QStringLiteral("blurredForLooks"), day.blurredForLooks},
        {QStringLiteral("covers"), qint64(day.covers)},
        {QStringLiteral("date"), day.date},
        {QStringLiteral("fists"), qint64(day.fists)},
        {QStringLiteral("hours"), hours},
        {QStringLiteral("longestLook"), day.longestLook},
        {QStringLiteral("lookers"), qint64(day.lookers)},
        {QStringLiteral("looks"), qint64(day.looks)},
        {QStringLiteral("palms"), qint64(day.palms)},
        {QStringLiteral("passing"), qint64(day.passing)},
        {QStringLiteral("people"), qint64(day.people)},
        {QStringLiteral("watched"), day.watched},
        {QStringLiteral("winks"), qint64(day.winks)},
    };
    // Left out instead of written as 0, which would read back as a look from no distance at all.
    if (day.nearestLook)
        object.insert(QStringLiteral("nearestLook"), *day.nearestLook);
    return object;
}

QByteArray ActivityCodec::encode(const std::vector<Activity::Day>& days)
{
    QJsonArray list;
    for (const Activity::Day& day : days)
        list.append(toJson(day));
    // Qt writes numbers with "." whatever the locale.
    return QJsonDocument(list).toJson(QJsonDocument::Indented);
}
