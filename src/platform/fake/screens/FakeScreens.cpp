/*
 * Builds screen descriptions and replaces the whole list, storing it before the signal so that a
 * directly connected handler calling list() gets the new screens.
 */
#include "platform/fake/screens/FakeScreens.h"

ScreenInfo FakeScreens::make(uint32_t displayID, QRectF frame, QString name)
{
    ScreenInfo info;
    info.displayID = displayID;
    info.name = name.isEmpty() ? QStringLiteral("Screen %1").arg(displayID) : std::move(name);
    info.frame = frame;
    // Only the top edge moves: a 1920 x 1080 frame at y 0 leaves 1050 points from y 30.
    info.available = frame.adjusted(0, 30, 0, 0);
    return info;
}

ScreenInfo FakeScreens::make(uint32_t displayID, QRectF frame, QSizeF physicalSizeMm, bool builtIn)
{
    ScreenInfo info = make(displayID, frame);
    info.physicalSizeMm = physicalSizeMm;
    info.builtIn = builtIn;
    return info;
}

void FakeScreens::setScreens(std::vector<ScreenInfo> screens)
{
    screens_ = std::move(screens);
    emit changed();
}
