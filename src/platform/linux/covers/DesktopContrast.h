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

signals:
    // The wish changed; on the main thread.
    void changed();

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    DesktopContrast();
    void set(bool high);

    bool high_ = false;
};
