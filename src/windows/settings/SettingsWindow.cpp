/*
 * Creates the settings view on the first present() and reuses it afterwards: placement happens
 * once, while restoring, showing and bringing forward happen on every call.
 */
#include "windows/settings/SettingsWindow.h"

#include "platform/screens/Screens.h"
#include "platform/Shared.h"
#include "windows/settings/SettingsView.h"

SettingsWindow::SettingsWindow(SettingsServices services) : services_(std::move(services)) {}

SettingsWindow::~SettingsWindow() = default;

SettingsWindow& SettingsWindow::shared() { return Shared<SettingsWindow>::get(); }

void SettingsWindow::show() { shared().present(); }

void SettingsWindow::present()
{
    if (!view_) {
        view_ = std::make_unique<SettingsView>(services_);
        const auto screens = services_.screens.list();
        if (!screens.empty()) {
            const QRect area = screens.front().available.toRect();
            // The view fixes its size in its constructor, so width and height are already right
            // before it is shown.
            view_->move(area.center() - QPoint(view_->width() / 2, view_->height() / 2));
        }
    }
    view_->setWindowState(view_->windowState() & ~Qt::WindowMinimized);
    view_->show();
    services_.bringForward(*view_);
}
