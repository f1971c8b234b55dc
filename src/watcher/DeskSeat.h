#pragma once

#include <QJsonValue>
#include <QPointF>

#include <optional>

// The learned desk seat: the usual width and centre of the user's face at the
// desk, in video coordinates, and how many analyses it averages.
struct DeskSeat {
    double width = 0;
    QPointF centre{0.5, 0.5};
    int samples = 0;

    // The stored form, "watchSeat": [width, centre x, centre y, samples]. None
    // for anything but exactly four finite numbers whose sample count, cut to a
    // whole number, is one a seat can hold.
    static std::optional<DeskSeat> fromStored(const QJsonValue& stored);

    bool operator==(const DeskSeat&) const = default;
};
