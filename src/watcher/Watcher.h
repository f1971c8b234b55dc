#pragma once

#include <QObject>

#include <cstdint>
#include <set>

// The camera watcher. For now only what the shell and the blur need of it:
// until it watches, every blurred screen counts as blurred by hand.
class Watcher final : public QObject {
    Q_OBJECT
public:
    // The application's watcher, as its composition root built it.
    static Watcher& shared();

    // Starts observing and, when watching is on, the camera.
    void start();
    // The screens the watcher blurred for the look in progress.
    const std::set<uint32_t>& autoBlurred() const { return autoBlurred_; }

private:
    std::set<uint32_t> autoBlurred_;
};
