#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Clock;

// What the look watcher counted, one record per local calendar day, kept in
// memory and in one JSON file ("activity.json"). Safe to call from any thread:
// every count, query and save takes the store's lock only for map work; encoding
// and file writes run outside it.
class Activity final {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // One local hour of a day: the same events as the day's fields of these
    // names, restricted to the hour.
    struct Hour {
        std::int64_t people = 0;
        std::int64_t passing = 0;
        std::int64_t lookers = 0;
        std::int64_t looks = 0;

        bool operator==(const Hour&) const = default;
    };

    // One local calendar day. Times are seconds, distances metres.
    struct Day {
        QString date; // "yyyy-MM-dd", equal to its key in the store
        double watched = 0;
        double atDesk = 0;
        std::int64_t people = 0;
        std::int64_t passing = 0;
        std::int64_t lookers = 0;
        std::int64_t looks = 0;
        double blurredForLooks = 0;
        double longestLook = 0;
        std::optional<double> nearestLook; // absent until a looker was counted
        std::int64_t winks = 0;
        std::int64_t palms = 0;
        std::int64_t fists = 0;
        std::int64_t covers = 0;
        // Index 0 is 00:00-00:59. A new day holds 24; a day read from the file
        // holds whatever the file gave.
        std::vector<Hour> hours;

        // All zeros, no nearest look, 24 zero hours.
        static Day fresh(const QString& date);
        // Adds in another record of the same day: counts and times add up, the
        // longer longest look and the nearer nearest look stay, and hours add
        // up by index (the longer list decides how many there are).
        void add(const Day& other);

        bool operator==(const Day&) const = default;
    };

    // Gestures acted on, by their stored codes.
    enum class Gesture { wink = 0, palm = 1, fist = 2, cover = 3 };

    // The application's store, as its composition root (or the report
    // command) built it; reachable from any thread while it lives.
    static Activity& shared();
    // A store on the standard file (see file()), its folder made when it is
    // the user's data folder.
    static std::unique_ptr<Activity> makeStandard(Clock& clock);

    // A store on `file` (loaded now, and corrected by a correction file beside
    // it) and `clock`. With `makeFolder` the file's folder is created
    // owner-only before each write; otherwise a missing folder makes writes fail.
    Activity(QString file, Clock& clock, bool makeFolder = false);

    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;

    // The standard activity file: "PEEKLID_ACTIVITY" when set and not empty,
    // else "activity.json" in the user's data folder for Peeklid, which this
    // creates (owner-only) when missing.
    static QString file();
    // The day key of a moment in the local time zone: "yyyy-MM-dd".
    static QString dayKey(TimePoint moment);

    // This store's file.
    QString path() const { return path_; }

    // Counting, each into the record of the current local day.
    void addTime(double watched, double atDesk);
    void person();
    void looker(double at);
    void lookStarted();
    void lookEnded(double lasting);
    void gesture(Gesture gesture);
    // A gesture counted as `was` today turned out to be `is`: moves the count
    // (a `was` already gone, say past midnight, is not taken below zero).
    void recount(Gesture was, Gesture is);
    void passer();

    // Writes the file when something changed; unless forced, only once 60
    // seconds have passed since the last save that went ahead.
    void saveIfNeeded(bool force);

    // The stored days whose key lies between the keys of `from` and `to`, both
    // included, sorted by date.
    std::vector<Day> days(TimePoint from, TimePoint to) const;
    // The stored day under `key`, if any.
    std::optional<Day> day(const QString& key) const;

    // Where an unreadable activity file was moved to before the first save
    // replaced it; empty when nothing was moved.
    QString setAsidePath() const;
    // Why the activity file could not be loaded, in one line; empty when it
    // loaded or did not exist. Such a store starts empty, which is not the
    // user's history.
    const QString& readProblem() const { return readProblem_; }

private:
    struct Moment {
        QString key;
        int hour = 0;
    };
    static Moment localMoment(TimePoint moment);

    template <typename Body>
    void change(TimePoint at, Body&& body);

    void load();
    void applyCorrection();
    QString correctionPath() const;
    // Writes a sorted copy taken as snapshot number `snapshot`; a copy older
    // than one already written is dropped. True when the file holds it.
    bool write(const std::vector<Day>& days, std::uint64_t snapshot);
    std::vector<Day> sortedLocked() const;

    const QString path_;
    Clock& clock_;
    const bool makeFolder_;
    QString readProblem_; // set while loading, then never changed

    mutable std::mutex lock_; // guards days_, dirty_, lastSave_, snapshots_
    std::map<QString, Day> days_;
    bool dirty_ = false;
    std::optional<TimePoint> lastSave_; // none: the distant past
    std::uint64_t snapshots_ = 0;

    // Serialises file writes so an older copy never lands after a newer one.
    mutable std::mutex writeLock_; // guards the fields below
    std::uint64_t lastWritten_ = 0;
    bool setAsidePending_ = false;
    QString setAside_;
    bool correctionPending_ = false;
};
