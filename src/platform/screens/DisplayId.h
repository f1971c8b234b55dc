#pragma once

#include <QString>

#include <cstdint>

// A stable display ID for a monitor: the same monitor gets the same number on
// every start and on every connector it is plugged into, as long as it reports
// a serial number. Never 0.
class DisplayId {
public:
    static uint32_t of(const QString& manufacturer, const QString& model, const QString& serial,
                       const QString& connector);
    static uint32_t fnv1a(const QByteArray& bytes);
};
