#pragma once

#include "platform/Screens.h"

#include <QObject>

class QScreen;

// Screens as Qt's platform plugin reports them (xcb on the desktop, offscreen in
// tests), primary first.
class QtScreens final : public QObject, public Screens {
    Q_OBJECT
public:
    QtScreens();

    std::vector<ScreenInfo> list() const override;
    QPointF pointer() const override;
    void onChange(std::function<void()> handler) override;

    static ScreenInfo describe(const QScreen* screen);

private:
    void watch(QScreen* screen);
    void changed();

    std::vector<std::function<void()>> handlers_;
};
