#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// One video output as the X server's RandR extension describes it.
struct RandrOutput {
    // The connector: "eDP-1", "HDMI-2", ...
    QString name;
    // The physical size the display reports; 0 x 0 when it says none.
    QSize millimetres;
    // The "ConnectorType" property: "Panel", "HDMI", "DisplayPort", ...; empty when unknown.
    QString connectorType;
    // What the output shows, in the server's pixels; empty when it shows nothing.
    QRect shows;

    // A laptop's own panel: so says the connector type, or the connector's name
    // where the driver sets no type.
    bool isBuiltIn() const { return connectorType == QLatin1String("Panel") || namedLikePanel(name); }

    static bool namedLikePanel(const QString& connector)
    {
        return connector.startsWith(QLatin1String("eDP")) || connector.startsWith(QLatin1String("LVDS")) ||
               connector.startsWith(QLatin1String("DSI"));
    }
};
