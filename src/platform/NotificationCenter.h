#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <vector>

// A named notification: who posted it and what it carries.
struct Notification {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
};

// Named notifications delivered synchronously, on the posting thread, to every
// observer of that name before post() returns. Observers are registered once and
// never removed, so an observer that may outlive its owner must guard itself.
class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;

    // The process-wide centre.
    static NotificationCenter& shared();

    void observe(const QString& name, Observer observer);
    void post(const Notification& notification);
    void post(const QString& name, const void* object, const QVariantMap& userInfo = {});

private:
    std::mutex mutex_;
    std::vector<std::pair<QString, Observer>> observers_;
};
