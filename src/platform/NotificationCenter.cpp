/*
 * Keeps names and callbacks in one list behind a mutex and calls the matching ones in the order
 * they registered.
 */
#include "platform/NotificationCenter.h"

NotificationCenter& NotificationCenter::shared()
{
    // Not deleted, so code running during static destruction can still post.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::observe(const QString& name, Observer observer)
{
    std::lock_guard lock(mutex_);
    observers_.emplace_back(name, std::move(observer));
}

void NotificationCenter::post(const Notification& notification)
{
    // Observers may post or register in turn; call them outside the lock.
    std::vector<Observer> matching;
    {
        // An observer added during delivery misses the current notification, because the matches
        // are copied beforehand.
        std::lock_guard lock(mutex_);
        for (const auto& [name, observer] : observers_)
            if (name == notification.name)
                matching.push_back(observer);
    }
    for (const auto& observer : matching)
        observer(notification);
}

void NotificationCenter::post(const QString& name, const void* object, const QVariantMap& userInfo)
{
    post(Notification{name, object, userInfo});
}
