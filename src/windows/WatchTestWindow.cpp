/*
 * Creates the view on the first show() and uses it again afterwards. Each show() turns test mode
 * on; the matching call with false comes from the view's closeEvent().
 */
#include "windows/WatchTestWindow.h"

#include "platform/Shared.h"
#include "windows/WatchTestView.h"

#include <QGuiApplication>
#include <QScreen>

// The view keeps a reference to actions_, which is declared before view_ and therefore destroyed
// after it.
WatchTestWindow::WatchTestWindow(const WatcherState& watcher, Prefs& prefs, PreviewFrames& frames,
                                 WatchTestActions actions)
    : watcher_(watcher), prefs_(prefs), frames_(frames), actions_(std::move(actions))
{
}

// Defined here because destroying view_ needs the complete WatchTestView type.
WatchTestWindow::~WatchTestWindow() = default;

WatchTestWindow& WatchTestWindow::shared() { return Shared<WatchTestWindow>::get(); }

void WatchTestWindow::show()
{
    const bool first = !view_;
    if (first)
        view_ = std::make_unique<WatchTestView>(watcher_, prefs_, frames_, actions_);
    actions_.setTesting(true);
    // Clears the minimized bit alone and keeps the other window states.
    view_->setWindowState(view_->windowState() & ~Qt::WindowMinimized);
    if (first) {
        view_->adjustSize();
        if (const QScreen* primary = QGuiApplication::primaryScreen()) {
            const QRect area = primary->availableGeometry();
            view_->move(area.center() - QPoint(view_->width() / 2, view_->height() / 2));
        }
    }
    view_->show();
    actions_.bringForward(*view_);
    // Must follow show(), since refresh() returns at once while the view is hidden.
    view_->refresh();
}
