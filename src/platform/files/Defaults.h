#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <mutex>
#include <optional>

// The settings store beneath Prefs and the watcher's own learned values: typed
// JSON values under text keys, over a layer of registered defaults that is never
// written. Safe to call from any thread.
//
// With a file path the values persist as one JSON object, replaced atomically on
// every change; without one (tests) they live in memory only.
class Defaults {
public:
    // Memory only.
    Defaults();
    // Loads `path` if it exists. A file that cannot be read or parsed is moved
    // aside (never overwritten) and the store starts empty.
    explicit Defaults(QString path);

    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

    // The standard store in the XDG config folder ("peeklid/settings.json").
    static QString standardPath();

    // Adds to the registered layer; keys already registered are replaced.
    void registerDefaults(const QJsonObject& values);

    // The stored value, else the registered one, else nothing.
    std::optional<QJsonValue> object(const QString& key) const;
    // Whether a value was stored (the registered layer does not count).
    bool hasStored(const QString& key) const;

    void set(const QString& key, const QJsonValue& value);
    void remove(const QString& key);

    // Where an unreadable file was moved to at load, if that happened.
    QString setAsidePath() const;
    QString path() const { return path_; }

private:
    void load();
    void persistLocked() const;

    mutable std::mutex mutex_;
    QString path_;
    QString setAside_;
    QJsonObject stored_;
    QJsonObject registered_;
};
