#pragma once

#include <QObject>

#include <functional>
#include <vector>

// What ends a run: the saves and give-backs, in the order they must happen
// (the watcher's face profile, the activity counts, then the sound and media),
// each done once, whether the run ends by quitting or by a termination signal.
// Main thread only.
class Shutdown final : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void()>;

    explicit Shutdown(std::vector<Step> steps) : steps_(std::move(steps)) {}

    // Runs the steps once; later calls do nothing.
    void finish();
    // Runs the steps, then leaves the event loop so the process exits with 0.
    void endProcess();

private:
    std::vector<Step> steps_;
    bool finished_ = false;
};
