#pragma once

#include "platform/screens/ScreenInfo.h"

#include <QObject>
#include <QPointF>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

// The connected screens, in the system's order (the primary screen first), and
// the pointer. Main thread only.
class Screens : public QObject {
    Q_OBJECT
public:
    virtual ~Screens() = default;

    virtual std::vector<ScreenInfo> list() const = 0;
    // The pointer in global coordinates.
    virtual QPointF pointer() const = 0;

    // Display IDs of the listed screens that have one.
    std::set<uint32_t> connectedIDs() const;
    std::optional<ScreenInfo> screen(uint32_t displayID) const;
    // The first listed screen whose frame holds the pointer: the left and top
    // edges belong to a screen, its right and bottom edges to the next one. None
    // when no frame holds the pointer or that screen has no display ID.
    std::optional<uint32_t> screenUnderPointer() const;
    // The same rule for any point.
    std::optional<uint32_t> screenAt(QPointF point) const;

signals:
    // Screens were added, removed or changed; on the main thread.
    void changed();
};
