#pragma once

#include "settings/ShortcutAction.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class HotKeys;
class Prefs;

// Records a new key combination for one shortcut action. While recording it
// takes every key press of the application, and the global shortcuts are off
// so the current ones do not fire while the user types the new one.
class ShortcutRecorder final : public QObject {
    Q_OBJECT
public:
    // One key press as the recorder sees it.
    struct KeyPress {
        uint32_t keyCode = 0;
        Qt::KeyboardModifiers modifiers;
        // A modifier key (Shift, Ctrl, Alt, Super, a lock key) on its own.
        bool modifierOnly = false;
    };

    ShortcutRecorder(Prefs& prefs, HotKeys& hotKeys, std::function<void()> beep, QObject* parent = nullptr);
    ~ShortcutRecorder() override;

    // The action being recorded; none when idle.
    std::optional<ShortcutAction> recording() const { return recording_; }
    // What to tell the user under the shortcut rows; none when there is nothing to say.
    const std::optional<QString>& message() const { return message_; }

    // Begins recording for `action`, ending any earlier recording.
    void start(ShortcutAction action);
    // Ends recording and registers the shortcuts again. The message stays.
    void stop();
    // A key press while recording.
    void handle(const KeyPress& press);
    // Takes the message away, as a shortcut row's remove and default buttons do.
    void clearMessage() { setMessage(std::nullopt); }

Q_SIGNALS:
    void recordingChanged();
    void messageChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setMessage(std::optional<QString> message);
    void refuse(QString message);

    Prefs& prefs_;
    HotKeys& hotKeys_;
    std::function<void()> beep_;
    std::optional<ShortcutAction> recording_;
    std::optional<QString> message_;
    bool monitoring_ = false;
};
