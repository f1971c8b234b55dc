#pragma once

#include "settings/BlurScope.h"
#include "settings/Look.h"
#include "settings/Shortcut.h"
#include "settings/ShortcutAction.h"
#include "settings/WatchSensitivity.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class Defaults;
class Screens;

// The one settings store. Every setting is a property; every assignment writes
// the key and emits changed() with the key, also
// when the value did not change. Main thread only.
class Prefs final : public QObject {
    Q_OBJECT
public:
    using Spot = std::array<double, 5>;
    // The ignored spots kept at most, the newest: more are no room's pictures,
    // and each costs every face a comparison.
    static constexpr size_t maxIgnoredSpots = 1000;

    // The application's store, as its composition root built it.
    static Prefs& shared();

    // Registers the defaults, migrates once and loads every property. Posts nothing.
    Prefs(Defaults& defaults, Screens& screens);

    // The user defaults beneath, for the few keys kept outside the properties.
    Defaults& defaults() const { return d_; }

    int strength() const { return strength_; }
    Look look() const { return look_; }
    bool animations() const { return animations_; }
    BlurScope blurScope() const { return blurScope_; }
    const std::vector<uint32_t>& chosenScreens() const { return chosenScreens_; }
    bool buttonOn() const { return buttonOn_; }
    bool buttonEveryScreen() const { return buttonEveryScreen_; }
    int buttonSize() const { return buttonSize_; }
    int idleOpacity() const { return idleOpacity_; }
    bool muteSound() const { return muteSound_; }
    bool pauseMedia() const { return pauseMedia_; }
    bool resumeMedia() const { return resumeMedia_; }
    bool watchOn() const { return watchOn_; }
    WatchSensitivity watchSensitivity() const { return watchSensitivity_; }
    bool watchShowAgain() const { return watchShowAgain_; }
    const QString& watchCamera() const { return watchCamera_; }
    uint32_t watchCameraScreen() const { return watchCameraScreen_; }
    const std::vector<Spot>& watchIgnored() const { return watchIgnored_; }
    bool watchLog() const { return watchLog_; }
    bool watchWink() const { return watchWink_; }

    void setStrength(int value);
    void setLook(Look value);
    void setAnimations(bool value);
    void setBlurScope(BlurScope value);
    void setChosenScreens(std::vector<uint32_t> value);
    void setButtonOn(bool value);
    void setButtonEveryScreen(bool value);
    void setButtonSize(int value);
    void setIdleOpacity(int value);
    void setMuteSound(bool value);
    void setPauseMedia(bool value);
    void setResumeMedia(bool value);
    void setWatchOn(bool value);
    void setWatchSensitivity(WatchSensitivity value);
    void setWatchShowAgain(bool value);
    void setWatchCamera(QString value);
    void setWatchCameraScreen(uint32_t value);
    void setWatchIgnored(std::vector<Spot> value);
    void setWatchLog(bool value);
    void setWatchWink(bool value);

    // The stored shortcut of an action, or its default when none is stored.
    std::optional<Shortcut> shortcut(ShortcutAction action) const;
    // Stores a shortcut (none: removed by the user) and posts the key "shortcuts".
    void setShortcut(std::optional<Shortcut> shortcut, ShortcutAction action);

    // Where the floating button of a screen sits: (side, down).
    std::pair<double, double> buttonSpot(uint32_t displayID) const;
    void setButtonSpot(uint32_t displayID, double side, double down);
    // The single roaming button's spot.
    double buttonSide() const;
    double buttonDown() const;

    // Sets the blur scope; for `chosen` first makes sure the chosen screens are
    // some but not all of the connected ones.
    void choose(BlurScope scope);

    // Blur layers and radius for a strength.
    static std::pair<int, int> blur(int strength);

    // Turns a stored number into an unsigned 32-bit value the way every reader
    // does: integral part modulo 2^32; non-finite gives 0.
    static uint32_t toUInt32(double number);

signals:
    // "Peeklid.prefsChanged": after every assignment was written (also when
    // the value did not change), with its key; "shortcuts" when a shortcut was
    // stored. Observers run before the assignment returns.
    void changed(const QString& key);

private:
    void load();
    void migrate();
    void save(const QString& key, const QJsonValue& value);

    Defaults& d_;
    Screens& screens_;

    int strength_ = 70;
    Look look_ = Look::dark;
    bool animations_ = true;
    BlurScope blurScope_ = BlurScope::all;
    std::vector<uint32_t> chosenScreens_;
    bool buttonOn_ = true;
    bool buttonEveryScreen_ = true;
    int buttonSize_ = 1;
    int idleOpacity_ = 60;
    bool muteSound_ = true;
    bool pauseMedia_ = true;
    bool resumeMedia_ = true;
    bool watchOn_ = false;
    WatchSensitivity watchSensitivity_ = WatchSensitivity::maximum;
    bool watchShowAgain_ = true;
    QString watchCamera_;
    uint32_t watchCameraScreen_ = 0;
    std::vector<Spot> watchIgnored_;
    bool watchLog_ = false;
    bool watchWink_ = true;
};
