#pragma once

#include "platform/desktop/Media.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// Media players on a D-Bus session bus that follow the MPRIS interface. Pausing
// reaches each player that reported "Playing" at the last answer; playing again
// reaches exactly the players that the last pause reached. Nothing here waits
// for the bus: questions are answered later, commands are sent without waiting.
class MprisMedia final : public QObject, public Media {
    Q_OBJECT
public:
    // The players of the user's session bus.
    static MprisMedia& shared();

    explicit MprisMedia(const QDBusConnection& bus, int timeoutMs = 1000);

    bool available() const override { return bus_.isConnected(); }
    void anyPlaying(std::function<void(bool)> reply) override;
    bool pause() override;
    bool play() override;

private:
    void askEach(const QStringList& players, std::function<void(bool)> reply);
    bool send(const QStringList& players, const QString& command);

    QDBusConnection bus_;
    const int timeoutMs_;
    QStringList playing_;
    QStringList paused_;
};
