#pragma once

#include "platform/timing/Queue.h"

// The main thread's queue: jobs run on turns of the Qt event loop.
class MainQueue final : public Queue {
public:
    static MainQueue& shared();

    void async(Job job) override;
    void sync(Job job) override;
    void after(double seconds, Job job) override;
    bool isCurrent() const override;
};
