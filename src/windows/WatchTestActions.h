#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>

// What the camera-test window asks of the watcher, and how it comes forward.
// The composition root fills these with the watcher's operations; tests
// record the calls. Points are in video coordinates.
struct WatchTestActions {
    // The window opened (true) or closed (false): the camera runs for it, and
    // the watcher publishes the people it sees only meanwhile.
    std::function<void(bool)> setTesting = [](bool) {};
    // From a face's menu: "This Is Me", "This Is Not Me", and ignoring the
    // spot or watching it again.
    std::function<void(QPointF)> markYou = [](QPointF) {};
    std::function<void(QPointF)> markNotYou = [](QPointF) {};
    std::function<void(QPointF)> toggleIgnore = [](QPointF) {};
    // Raises the window and gives it the keyboard, also while another
    // application is in front.
    std::function<void(QWidget&)> bringForward = [](QWidget& window) {
        window.raise();
        window.activateWindow();
    };
};
