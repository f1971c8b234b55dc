#pragma once

#include "platform/linux/screens/RandrOutput.h"

#include <vector>

struct xcb_connection_t;

// The RandR outputs behind Qt's screens. Qt's own physical size is made up
// from the dots per inch when a display reports none, so the physical sizes and
// the built-in panels are read from RandR directly.
class RandrOutputs {
public:
    // The outputs that show something, from the application's X connection;
    // none without X11 or without RandR 1.3.
    static std::vector<RandrOutput> read();
    static std::vector<RandrOutput> read(xcb_connection_t* connection, uint32_t root);

    // The output that shows a screen: the one of the same name (Qt names a
    // screen after its output), else the first whose picture has the screen's
    // geometry in the server's pixels. Null when none does.
    static const RandrOutput* showing(const std::vector<RandrOutput>& outputs, const QString& screenName,
                                      const QRect& nativeGeometry);
};
