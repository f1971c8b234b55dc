#pragma once

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>

class Clock;
class CoverBackend;
class CoverFade;
class Prefs;
class Queue;
class ScreenBlur;
class Screens;

// The only component that blurs or shows screens. Keeps the blurred set and
// one stack of cover windows per connected screen (ordered in and invisible
// while the screen is shown), fades the covers in and out, and announces every
// change of the blurred set with changed(), emitted inside the call that
// changed it so every observer has run when it returns. Main thread only.
class Cover final : public QObject {
    Q_OBJECT
public:
    static constexpr double defaultFade = 0.08;
    using IDs = std::set<uint32_t>;

    // The application's cover, as its composition root built it.
    static Cover& shared();

    // Covers made by `backend`, fading on the main queue.
    Cover(Prefs& prefs, Screens& screens, CoverBackend& backend, Clock& clock, Queue& mainQueue);
    ~Cover() override;

    // Matches the covers to the screens and starts following screen and style
    // changes. Right after, on the main queue, readies the covers' buffers so
    // the first show is as quick as later ones.
    void start();

    // Blurs the given connected screens that are not blurred yet (none: every
    // connected screen).
    void show(std::optional<IDs> ids = std::nullopt, std::optional<double> fade = std::nullopt);
    // Shows again the given screens that are blurred (none: every blurred screen).
    void hide(std::optional<IDs> ids = std::nullopt, std::optional<double> fade = std::nullopt);
    // The one toggle rule: blurs `targets` when none of them is blurred, else
    // shows those of them that are blurred.
    void toggle(const IDs& targets, std::optional<double> fade = std::nullopt);

    const IDs& blurred() const { return blurred_; }
    bool isBlurred(uint32_t displayID) const { return blurred_.count(displayID) > 0; }
    IDs connected() const;
    // The screens an action for `screen` affects under the blur scope.
    IDs targets(std::optional<uint32_t> screen) const;
    std::optional<uint32_t> screenUnderPointer() const;
    // Whether a compositor runs, so windows can be see-through.
    bool compositing() const;

signals:
    // "Peeklid.coverChanged": the blurred set changed, or a blurred screen went away.
    void changed();
    // The cover windows were brought to the front (fitted, dressed or shown);
    // windows that must stay above them raise themselves again.
    void stacked();
    // A compositor arrived or left (after start()); compositing() tells which.
    void compositingChanged();

private:
    void syncScreens();
    void prepare(uint32_t id, size_t step);
    void restyle();
    void dress(ScreenBlur& stack);
    void strip(const IDs& ids);
    bool animated(double seconds) const;

    Prefs& prefs_;
    Screens& screens_;
    CoverBackend& backend_;
    Queue& mainQueue_;
    std::unique_ptr<CoverFade> fade_;
    IDs blurred_;
    std::map<uint32_t, std::unique_ptr<ScreenBlur>> stacks_;
    bool started_ = false;
};
