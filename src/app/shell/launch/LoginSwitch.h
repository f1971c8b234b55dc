#pragma once

#include <QObject>

#include <functional>

// Whether Peeklid starts at login, as the settings window switches it.
class LoginSwitch final : public QObject {
    Q_OBJECT
public:
    // Reads the current state from `status`; changes go through `set`.
    LoginSwitch(std::function<bool()> status, std::function<void(bool)> set);
    // Over the real login item.
    LoginSwitch();

    bool on() const { return on_; }
    // A new value changes the login item; the value it already has does nothing.
    void setOn(bool on);

signals:
    void onChanged(bool on);

private:
    std::function<void(bool)> set_;
    bool on_ = false;
};
