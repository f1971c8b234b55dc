#pragma once

#include <functional>
#include <list>
#include <memory>
#include <vector>

class Clock;
class CoverSurface;
class Queue;

// Animates the opacity of cover windows in groups. A window belongs to one
// group at a time: a new fade takes it from the group still running, which
// finishes (and runs its completion) without touching it again.
class CoverFade final {
public:
    enum class Curve { easeOut, easeIn };

    CoverFade(Clock& clock, Queue& mainQueue);
    ~CoverFade();

    // Fades every window from its current opacity to `target` over `seconds`,
    // then runs `done`.
    void run(const std::vector<CoverSurface*>& windows, double target, double seconds, Curve curve,
             std::function<void()> done = {});
    // Sets the opacity at once, ending the window's part in any running fade.
    void set(CoverSurface& window, double opacity);
    // Takes the window out of every running fade (it is going away).
    void forget(const CoverSurface& window);

    // The timing function: progress 0...1 in, eased progress out.
    static double ease(Curve curve, double progress);

private:
    struct Part {
        CoverSurface* window;
        double from;
    };
    struct Group {
        std::vector<Part> parts;
        double target;
        double start;
        double seconds;
        Curve curve;
        std::function<void()> done;
    };

    void tick();
    void schedule();

    Clock& clock_;
    Queue& queue_;
    std::list<Group> groups_;
    bool scheduled_ = false;
    // Jobs left on the queue find the fade gone through this.
    std::shared_ptr<CoverFade*> self_;
};
