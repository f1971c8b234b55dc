#pragma once

#include <QObject>

// What the computer and the user's session say that should pause the camera
// and what lets it go on: going to sleep and waking, the screen locking and
// unlocking, the session going to the background and coming back, the screen
// saver starting and ending. A source the system does not have says nothing.
// Main thread only.
class PauseEvents : public QObject {
    Q_OBJECT
public:
    enum class Source { sleep, lock, session, screenSaver };

    ~PauseEvents() override = default;

signals:
    // `pausing`: true when the source wants the camera paused, false when it
    // lets it go on.
    void event(PauseEvents::Source source, bool pausing);
};
