#pragma once

#include "activity/Activity.h"
#include "activity/ActivityCodec.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Readable failure output for records.
inline void PrintTo(const Activity::Day& day, std::ostream* out)
{
    *out << QJsonDocument(ActivityCodec::toJson(day)).toJson(QJsonDocument::Compact).toStdString();
}

// Pins the process's local time zone for one test (a POSIX rule, so no zone
// database is needed) and restores the previous one afterwards.
class LocalZone {
public:
    explicit LocalZone(const char* rule)
    {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        ::setenv("TZ", rule, 1);
        ::tzset();
    }
    ~LocalZone()
    {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    std::optional<std::string> previous_;
};

// Central European time: summer time from the last Sunday of March 02:00 to
// the last Sunday of October 03:00.
inline constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";

inline std::chrono::system_clock::time_point utc(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
                                                 int second = 0)
{
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}} + hours{hour} +
           minutes{minute} + seconds{second};
}

inline void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray encodeDays(const std::vector<Activity::Day>& days) { return ActivityCodec::encode(days); }

// The days a file holds, or nothing when it is missing or does not decode.
inline std::optional<std::vector<Activity::Day>> fileDays(const QString& path)
{
    if (!QFile::exists(path))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(readFile(path));
    if (!document.isArray())
        return std::nullopt;
    return ActivityCodec::decodeDays(document.array());
}

// A fresh day record with some fields set by `edit`.
template <typename Edit>
Activity::Day dayWith(const char* date, Edit&& edit)
{
    Activity::Day day = Activity::Day::fresh(QString::fromLatin1(date));
    edit(day);
    return day;
}
