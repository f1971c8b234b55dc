/*
 * Hashes a monitor's identity strings into a 32-bit number, adding the connector only when there
 * is no serial.
 */
#include "platform/screens/DisplayId.h"

uint32_t DisplayId::fnv1a(const QByteArray& bytes)
{
    uint32_t hash = 2166136261u;
    for (const char c : bytes) {
        // The cast stops bytes above 127 from sign-extending into the upper bits.
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

uint32_t DisplayId::of(const QString& manufacturer, const QString& model, const QString& serial,
                       const QString& connector)
{
    // Two identical monitors without serial numbers are told apart by connector.
    QString key = manufacturer + QLatin1Char('\x1f') + model + QLatin1Char('\x1f') + serial;
    if (serial.isEmpty())
        key += QLatin1Char('\x1f') + connector;
    const uint32_t hash = fnv1a(key.toUtf8());
    // 0 is reserved, so that hash becomes 1.
    return hash == 0 ? 1 : hash;
}
