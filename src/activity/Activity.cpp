#include "activity/Activity.h"

#include "platform/Shared.h"
#include "platform/files/StoredFile.h"

#include "activity/ActivityCodec.h"
#include "activity/ActivityCorrection.h"
#include "activity/BoundedFile.h"
#include "activity/Saturating.h"
#include "platform/timing/Clock.h"
#include "platform/files/OwnerOnlyFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

// About fifty years of days; anything larger is not ours.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
constexpr auto kSaveInterval = std::chrono::seconds(60);

// Times and distances handed in by the watcher: anything else would make the
// file unwritable or unreadable.
bool usable(double amount) { return std::isfinite(amount) && amount >= 0; }

Activity::Hour* hourAt(Activity::Day& day, int hour)
{
    // A day read from the file may hold fewer hours; its day counters still count.
    return hour >= 0 && size_t(hour) < day.hours.size() ? &day.hours[size_t(hour)] : nullptr;
}

void raise(std::int64_t& counter) { counter = Saturating::add(counter, 1); }

std::int64_t& counterOf(Activity::Day& day, Activity::Gesture gesture)
{
    switch (gesture) {
    case Activity::Gesture::wink: return day.winks;
    case Activity::Gesture::palm: return day.palms;
    case Activity::Gesture::fist: return day.fists;
    case Activity::Gesture::cover: break;
    }
    return day.covers;
}

}

Activity::Day Activity::Day::fresh(const QString& date)
{
    Day day;
    day.date = date;
    day.hours.resize(24);
    return day;
}

void Activity::Day::add(const Day& other)
{
    watched = Saturating::add(watched, other.watched);
    atDesk = Saturating::add(atDesk, other.atDesk);
    people = Saturating::add(people, other.people);
    passing = Saturating::add(passing, other.passing);
    lookers = Saturating::add(lookers, other.lookers);
    looks = Saturating::add(looks, other.looks);
    blurredForLooks = Saturating::add(blurredForLooks, other.blurredForLooks);
    longestLook = std::max(longestLook, other.longestLook);
    if (other.nearestLook && (!nearestLook || *other.nearestLook < *nearestLook))
        nearestLook = other.nearestLook;
    winks = Saturating::add(winks, other.winks);
    palms = Saturating::add(palms, other.palms);
    fists = Saturating::add(fists, other.fists);
    covers = Saturating::add(covers, other.covers);
    if (hours.size() < other.hours.size())
        hours.resize(other.hours.size());
    for (size_t i = 0; i < other.hours.size(); ++i) {
        Hour& hour = hours[i];
        hour.people = Saturating::add(hour.people, other.hours[i].people);
        hour.passing = Saturating::add(hour.passing, other.hours[i].passing);
        hour.lookers = Saturating::add(hour.lookers, other.hours[i].lookers);
        hour.looks = Saturating::add(hour.looks, other.hours[i].looks);
    }
}

Activity& Activity::shared() { return Shared<Activity>::get(); }

std::unique_ptr<Activity> Activity::makeStandard(Clock& clock)
{
    const bool standard = qEnvironmentVariable("PEEKLID_ACTIVITY").isEmpty();
    return std::make_unique<Activity>(file(), clock, standard);
}

QString Activity::file()
{
    const QString chosen = qEnvironmentVariable("PEEKLID_ACTIVITY");
    if (!chosen.isEmpty())
        return chosen;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    const QString folder = base + QStringLiteral("/peeklid");
    OwnerOnlyFolder::make(folder);
    return folder + QStringLiteral("/activity.json");
}

Activity::Moment Activity::localMoment(TimePoint moment)
{
    // The key and the hour come from one conversion, so a count never lands in
    // one day's record with another day's hour.
    const std::time_t seconds =
        std::time_t(std::chrono::floor<std::chrono::seconds>(moment).time_since_epoch().count());
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return {};
    return {QString::asprintf("%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
            local.tm_hour};
}

QString Activity::dayKey(TimePoint moment) { return localMoment(moment).key; }

Activity::Activity(QString file, Clock& clock, bool makeFolder)
    : path_(std::move(file)), clock_(clock), makeFolder_(makeFolder)
{
    load();
}

template <typename Body>
void Activity::change(TimePoint at, Body&& body)
{
    const Moment moment = localMoment(at);
    if (moment.key.isEmpty())
        return;
    std::lock_guard guard(lock_);
    auto found = days_.find(moment.key);
    if (found == days_.end())
        found = days_.emplace(moment.key, Day::fresh(moment.key)).first;
    body(found->second, moment.hour);
    dirty_ = true;
}

void Activity::addTime(double watched, double atDesk)
{
    const bool addWatched = usable(watched);
    const bool addAtDesk = usable(atDesk);
    if (!addWatched && !addAtDesk)
        return;
    change(clock_.wall(), [&](Day& day, int) {
        if (addWatched)
            day.watched = Saturating::add(day.watched, watched);
        if (addAtDesk)
            day.atDesk = Saturating::add(day.atDesk, atDesk);
    });
}

void Activity::person()
{
    change(clock_.wall(), [](Day& day, int hour) {
        raise(day.people);
        if (Hour* slot = hourAt(day, hour))
            raise(slot->people);
    });
}

void Activity::looker(double at)
{
    change(clock_.wall(), [&](Day& day, int hour) {
        raise(day.lookers);
        if (Hour* slot = hourAt(day, hour))
            raise(slot->lookers);
        // The looker counts even when the distance is nonsense; the distance does not.
        if (usable(at) && (!day.nearestLook || at < *day.nearestLook))
            day.nearestLook = at;
    });
}

void Activity::lookStarted()
{
    change(clock_.wall(), [](Day& day, int hour) {
        raise(day.looks);
        if (Hour* slot = hourAt(day, hour))
            raise(slot->looks);
    });
}

void Activity::lookEnded(double lasting)
{
    if (!usable(lasting))
        return;
    change(clock_.wall(), [&](Day& day, int) {
        day.blurredForLooks = Saturating::add(day.blurredForLooks, lasting);
        if (lasting >= day.longestLook)
            day.longestLook = lasting;
    });
}

void Activity::gesture(Gesture gesture)
{
    change(clock_.wall(), [&](Day& day, int) { raise(counterOf(day, gesture)); });
}

void Activity::recount(Gesture was, Gesture is)
{
    change(clock_.wall(), [&](Day& day, int) {
        std::int64_t& counted = counterOf(day, was);
        counted = std::max<std::int64_t>(counted - 1, 0);
        raise(counterOf(day, is));
    });
}

void Activity::passer()
{
    change(clock_.wall(), [](Day& day, int hour) {
        raise(day.passing);
        if (Hour* slot = hourAt(day, hour))
            raise(slot->passing);
    });
}

void Activity::saveIfNeeded(bool force)
{
    const TimePoint now = clock_.wall();
    std::vector<Day> copy;
    std::uint64_t snapshot = 0;
    {
        std::lock_guard guard(lock_);
        if (!dirty_)
            return;
        // A clock set back leaves the time since the last save unknown; saving
        // then is better than holding counts in memory until it catches up.
        if (!force && lastSave_ && now >= *lastSave_ && now - *lastSave_ < kSaveInterval)
            return;
        dirty_ = false;
        lastSave_ = now;
        copy = sortedLocked();
        snapshot = ++snapshots_;
    }
    write(copy, snapshot);
}

std::vector<Activity::Day> Activity::days(TimePoint from, TimePoint to) const
{
    const QString first = dayKey(from);
    const QString last = dayKey(to);
    std::vector<Day> found;
    std::lock_guard guard(lock_);
    if (last < first)
        return found;
    for (auto it = days_.lower_bound(first); it != days_.end() && it->first <= last; ++it)
        found.push_back(it->second);
    return found;
}

std::optional<Activity::Day> Activity::day(const QString& key) const
{
    std::lock_guard guard(lock_);
    const auto found = days_.find(key);
    if (found == days_.end())
        return std::nullopt;
    return found->second;
}

QString Activity::setAsidePath() const
{
    std::lock_guard guard(writeLock_);
    return setAside_;
}

std::vector<Activity::Day> Activity::sortedLocked() const
{
    // The map is ordered by key, and every key is its day's date.
    std::vector<Day> copy;
    copy.reserve(days_.size());
    for (const auto& [key, day] : days_)
        copy.push_back(day);
    return copy;
}

// Runs in the constructor, before any other thread can reach the store.
void Activity::load()
{
    const BoundedFile::Result file = BoundedFile::read(path_, kMaxFileBytes);
    const auto cannotRead = [this](const QString& why) {
        return QStringLiteral("Can't read the activity file ") + path_ + QStringLiteral(": ") + why +
               QLatin1Char('.');
    };
    bool usableHistory = false;
    switch (file.status) {
    case BoundedFile::Status::missing:
        usableHistory = true;
        break;
    case BoundedFile::Status::notRegular:
        // Not ours to read, move or replace.
        readProblem_ = cannotRead(QStringLiteral("it is not a regular file"));
        break;
    case BoundedFile::Status::failed:
        readProblem_ = cannotRead(file.error);
        setAsidePending_ = true;
        break;
    case BoundedFile::Status::read: {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.data, &error);
        auto decoded = error.error == QJsonParseError::NoError && document.isArray()
                           ? ActivityCodec::decodeDays(document.array())
                           : std::nullopt;
        if (!decoded) {
            // The user's history is kept aside, not written over, when the
            // first save comes.
            readProblem_ = cannotRead(QStringLiteral("it is not activity data"));
            setAsidePending_ = true;
            break;
        }
        for (Day& day : *decoded) {
            const auto [stored, added] = days_.try_emplace(day.date, day);
            if (added)
                continue;
            // A date listed twice (a hand edit, a merge) keeps both records' counts.
            qWarning("Peeklid: the activity file lists %s more than once; its records are added together",
                     qPrintable(day.date));
            stored->second.add(day);
        }
        usableHistory = true;
        break;
    }
    }
    // A correction is meant for the history it was written against; with that
    // history unread, applying and deleting it would lose it.
    if (usableHistory)
        applyCorrection();
}

QString Activity::correctionPath() const
{
    return QFileInfo(path_).dir().filePath(QStringLiteral("activity-correction.json"));
}

void Activity::applyCorrection()
{
    if (path_.isEmpty())
        return;
    const BoundedFile::Result file = BoundedFile::read(correctionPath(), kMaxFileBytes);
    if (file.status != BoundedFile::Status::read)
        return;
    const auto correction = ActivityCorrection::decode(file.data);
    if (!correction)
        return;
    correction->apply(days_);
    // The correction file goes once the corrected days are on disk: here, or
    // after a later save if this write fails.
    correctionPending_ = true;
    write(sortedLocked(), ++snapshots_);
}

bool Activity::write(const std::vector<Day>& days, std::uint64_t snapshot)
{
    std::lock_guard guard(writeLock_);
    // Saves encode outside the store's lock and may finish out of order.
    if (snapshot <= lastWritten_)
        return false;
    lastWritten_ = snapshot;
    if (path_.isEmpty())
        return false;
    if (makeFolder_)
        OwnerOnlyFolder::make(QFileInfo(path_).absolutePath());
    if (!StoredFile::replace(path_, ActivityCodec::encode(days), setAsidePending_, setAside_))
        return false;
    if (correctionPending_) {
        QFile::remove(correctionPath());
        correctionPending_ = false;
    }
    return true;
}
