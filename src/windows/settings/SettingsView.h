#pragma once

#include "platform/screens/ScreenInfo.h"
#include "windows/settings/SettingsServices.h"

#include <QWidget>

#include <memory>
#include <vector>

class LoginSwitch;
class QScrollArea;
class ScreensModel;
class ShortcutRecorder;

// The settings window itself: a fixed-size window of grouped sections in a
// scroll area. It owns what the sections share (the screens list, the login
// switch and the shortcut recorder), made once with it.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int formWidth = 480;

    explicit SettingsView(SettingsServices services);
    ~SettingsView() override;

    // The window's height for the screens: the primary screen's available
    // height less 60, at most 1000; 840 without a screen.
    static int formHeight(const std::vector<ScreenInfo>& screens);

    LoginSwitch& login() const { return *login_; }
    ShortcutRecorder& recorder() const { return *recorder_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitToScreens();

    SettingsServices services_;
    std::unique_ptr<ScreensModel> screens_;
    std::unique_ptr<LoginSwitch> login_;
    std::unique_ptr<ShortcutRecorder> recorder_;
    QScrollArea* scroll_;
};
