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
class NotificationCenter;
class Prefs;
class Queue;
class ScreenBlur;
class Screens;

// The only component that blurs or shows screens. Keeps the blurred set and
// one stack of cover windows per connected screen (ordered in and invisible
// while the screen is shown), fades the covers in and out, and announces every
// change of the blurred set with Cover::changedNotification, posted inside the
// call that changed it so every observer has run when it returns. Main thread
// only.
class Cover final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* changedNotification = "Peeklid.coverChanged";
    static constexpr double defaultFade = 0.08;
    using IDs = std::set<uint32_t>;

    static Cover& shared();

    // Covers through the desktop's window system, fading on the main queue.
    Cover(Prefs& prefs, Screens& screens, NotificationCenter& notifications);
    Cover(Prefs& prefs, Screens& screens, NotificationCenter& notifications, CoverBackend& backend, Clock& clock,
          Queue& mainQueue);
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

    const IDs& blurred() const { return blurred_; }
    bool isBlurred(uint32_t displayID) const { return blurred_.count(displayID) > 0; }
    IDs connected() const;
    // The screens an action for `screen` affects under the blur scope.
    IDs targets(std::optional<uint32_t> screen) const;
    std::optional<uint32_t> screenUnderPointer() const;

signals:
    // The cover windows were brought to the front (fitted, dressed or shown);
    // windows that must stay above them raise themselves again.
    void stacked();

private:
    void syncScreens();
    void prepare(uint32_t id, size_t step);
    void restyle();
    void dress(ScreenBlur& stack);
    void strip(const IDs& ids);
    bool animated(double seconds) const;
    void postChanged();

    Prefs& prefs_;
    Screens& screens_;
    NotificationCenter& notifications_;
    CoverBackend& backend_;
    Queue& mainQueue_;
    std::unique_ptr<CoverFade> fade_;
    IDs blurred_;
    std::map<uint32_t, std::unique_ptr<ScreenBlur>> stacks_;
    bool started_ = false;
};
