#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QDBusVariant;

// The desktop's high-contrast wish, as the desktop portal publishes it
// ("contrast" in org.freedesktop.appearance). Without a session bus or a
// portal that knows the setting, there is no such wish.
class DesktopContrast final : public QObject {
    Q_OBJECT
public:
    static DesktopContrast& shared();

    bool high() const { return high_; }
    // Called on the main thread when the wish changes.
    void onChange(std::function<void()> handler) { handlers_.push_back(std::move(handler)); }

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    DesktopContrast();
    void set(bool high);

    bool high_ = false;
    std::vector<std::function<void()>> handlers_;
};
