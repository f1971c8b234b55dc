#pragma once

#include <QObject>

#include <cstdint>
#include <optional>
#include <set>

class NotificationCenter;
class Prefs;
class Screens;

// The only component that blurs or shows screens. Keeps the blurred set and
// announces every change of it with Cover::changedNotification, posted inside
// the call that changed it. Main thread only.
class Cover final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* changedNotification = "Peeklid.coverChanged";
    static constexpr double defaultFade = 0.08;
    using IDs = std::set<uint32_t>;

    static Cover& shared();

    Cover(Prefs& prefs, Screens& screens, NotificationCenter& notifications);

    // Matches the covers to the screens and starts following screen and style changes.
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
    void postChanged();

    Prefs& prefs_;
    Screens& screens_;
    NotificationCenter& notifications_;
    IDs blurred_;
    IDs known_;
};
