#pragma once

#include <QObject>
#include <QString>

class Prefs;
class WatcherState;

// Tells the user when "Blur When Someone Looks" is on but the camera does not
// run, so nobody believes they are protected when they are not: a line for the
// tray's tooltip for as long as that lasts, and one notice each time watching
// is turned on, or starts on, and cannot run.
class WatchNotice final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* title = "Peeklid isn't watching";

    WatchNotice(const Prefs& prefs, const WatcherState& watcher);

    // Starts following; watching that is already on counts as just turned on.
    void start();
    // "Not watching: " and why; empty while watching runs, starts or is off.
    QString note() const;

signals:
    void noteChanged();
    // Once per turning on: the reason watching cannot run.
    void alert(const QString& title, const QString& text);

private:
    bool troubled() const;
    void check();

    const Prefs& prefs_;
    const WatcherState& watcher_;
    QString note_;
    bool waitingForOutcome_ = false;
};
