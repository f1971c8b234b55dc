/*
 * Describes Qt's screens as ScreenInfo records and tells when they change. The constructor
 * connects the application's signals and, through watch(), those of each screen present or added
 * later; all of them end in changed(). list() and pointer() ask Qt anew on each call, so there is
 * no cached state to refresh.
 */
#include "platform/linux/QtScreens.h"

#include "platform/DisplayId.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

QtScreens::QtScreens()
{
    // The QGuiApplication has to exist before this object; otherwise no signal is connected.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        changed();
    });
    // Nothing to disconnect here: Qt drops a screen's connections when the screen is destroyed.
    connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen*) { changed(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { changed(); });
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

void QtScreens::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this](const QRect&) { changed(); });
    // The usable area can change while the geometry stays, as when a panel appears.
    connect(screen, &QScreen::availableGeometryChanged, this, [this](const QRect&) { changed(); });
}

ScreenInfo QtScreens::describe(const QScreen* screen)
{
    ScreenInfo info;
    info.displayID = DisplayId::of(screen->manufacturer(), screen->model(), screen->serialNumber(), screen->name());
    info.name = screen->model().isEmpty() ? screen->name() : screen->model();
    info.frame = screen->geometry();
    info.available = screen->availableGeometry();
    info.physicalSizeMm = screen->physicalSize();
    info.devicePixelRatio = screen->devicePixelRatio();
    const QString connector = screen->name();
    // Internal panels are told by connector: "eDP-1" matches, "DP-1" and "HDMI-1" do not.
    info.builtIn = connector.startsWith(QLatin1String("eDP")) || connector.startsWith(QLatin1String("LVDS")) ||
                   connector.startsWith(QLatin1String("DSI"));
    return info;
}

std::vector<ScreenInfo> QtScreens::list() const
{
    std::vector<ScreenInfo> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        result.push_back(describe(primary));
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            result.push_back(describe(screen));
    return result;
}

QPointF QtScreens::pointer() const { return QCursor::pos(); }

