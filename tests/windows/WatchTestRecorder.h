/*
 * Takes the watcher's place in tests: the callbacks it hands out append their name and argument to
 * one list, which a test then reads back.
 */
#pragma once

#include "windows/WatchTestActions.h"

#include <QPointF>
#include <QString>

#include <vector>

// The camera-test window's calls into the watcher, recorded in order.
struct WatchTestRecorder {
    struct Call {
        QString name;
        QPointF point;
        bool on = false;
    };

    // The callbacks hold a pointer to this recorder, so it must outlive them and not move.
    // bringForward does nothing and leaves no entry.
    WatchTestActions actions()
    {
        return {.setTesting = [this](bool on) { calls.push_back({QStringLiteral("setTesting"), {}, on}); },
                .markYou = [this](QPointF at) { calls.push_back({QStringLiteral("markYou"), at}); },
                .markNotYou = [this](QPointF at) { calls.push_back({QStringLiteral("markNotYou"), at}); },
                .toggleIgnore = [this](QPointF at) { calls.push_back({QStringLiteral("toggleIgnore"), at}); },
                .bringForward = [](QWidget&) {}};
    }

    std::vector<Call> calls;
};
