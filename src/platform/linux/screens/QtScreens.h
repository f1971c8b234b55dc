#pragma once

#include "platform/screens/Screens.h"
#include "platform/linux/screens/RandrOutput.h"

#include <QObject>

class QScreen;

// Screens as Qt's platform plugin reports them (xcb on the desktop, offscreen in
// tests), primary first, with the physical sizes and built-in panels RandR
// reports (none without X11).
class QtScreens final : public Screens {
    Q_OBJECT
public:
    QtScreens();

    std::vector<ScreenInfo> list() const override;
    QPointF pointer() const override;

    // `outputs`: the RandR outputs the screens are matched with.
    static ScreenInfo describe(const QScreen* screen, const std::vector<RandrOutput>& outputs);
    // What to call a screen: the monitor's own name where it gives one (its
    // model), else a plain description from the kind of its connector.
    static QString displayName(const QString& model, const QString& connector);
    // A screen's rectangle in the server's pixels from its Qt geometry, whose
    // top left Qt keeps in pixels while it divides the size by the ratio.
    static QRect pixelFrame(const QRect& geometry, qreal devicePixelRatio);

private:
    void watch(QScreen* screen);
    // Reads the outputs again, then announces the change.
    void refresh();

    // Read again on every change rather than on every list(): asking the X
    // server takes round trips, and the list is read often.
    std::vector<RandrOutput> outputs_;
};
