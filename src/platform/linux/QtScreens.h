#pragma once

#include "platform/Screens.h"

#include <QObject>

class QScreen;

// Screens as Qt's platform plugin reports them (xcb on the desktop, offscreen in
// tests), primary first.
class QtScreens final : public Screens {
    Q_OBJECT
public:
    QtScreens();

    std::vector<ScreenInfo> list() const override;
    QPointF pointer() const override;

    static ScreenInfo describe(const QScreen* screen);

private:
    void watch(QScreen* screen);
};
