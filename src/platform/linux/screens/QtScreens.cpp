/*
 * Combines Qt's view of the screens with the RandR outputs cached in outputs_. Qt's signals for
 * added, removed, resized or replaced screens lead to refresh(), which reads the outputs again and
 * emits changed(); list() then describes the current screens from that cache. Without a
 * QGuiApplication the constructor connects nothing and the cache stays empty.
 */
#include "platform/linux/screens/QtScreens.h"

#include "platform/screens/DisplayId.h"
#include "platform/linux/screens/RandrOutputs.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <utility>

QtScreens::QtScreens()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        // A new screen needs its own connections, since the loop below covers just those present
        // at construction.
        watch(screen);
        refresh();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen*) { refresh(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { refresh(); });
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    outputs_ = RandrOutputs::read();
}

void QtScreens::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this](const QRect&) { refresh(); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this](const QRect&) { refresh(); });
    // Another monitor on the same connector.
    connect(screen, &QScreen::physicalSizeChanged, this, [this](const QSizeF&) { refresh(); });
}

void QtScreens::refresh()
{
    // The cache is renewed before the signal, so that a slot calling list() sees the new outputs.
    outputs_ = RandrOutputs::read();
    emit changed();
}

ScreenInfo QtScreens::describe(const QScreen* screen, const std::vector<RandrOutput>& outputs)
{
    ScreenInfo info;
    info.displayID = DisplayId::of(screen->manufacturer(), screen->model(), screen->serialNumber(), screen->name());
    info.name = displayName(screen->model(), screen->name());
    info.frame = screen->geometry();
    info.available = screen->availableGeometry();
    info.devicePixelRatio = screen->devicePixelRatio();
    const QRect native = pixelFrame(screen->geometry(), info.devicePixelRatio);
    info.pixels = native;
    if (const RandrOutput* output = RandrOutputs::showing(outputs, screen->name(), native)) {
        info.physicalSizeMm = output->millimetres;
        info.builtIn = output->isBuiltIn();
        // The rectangle computed from Qt's rounded size can be a pixel off: a width of 1707 at
        // ratio 1.5 gives 2560.5, rounded to 2561, where the output shows 2560. RandR's own
        // rectangle is exact and replaces it.
        if (!output->shows.isEmpty())
            info.pixels = output->shows;
    } else {
        // Without a matching output, the connector's name is the remaining hint.
        info.builtIn = RandrOutput::namedLikePanel(screen->name());
    }
    return info;
}

QString QtScreens::displayName(const QString& model, const QString& connector)
{
    // A model made of blanks counts as none.
    if (!model.trimmed().isEmpty())
        return model.trimmed();
    if (RandrOutput::namedLikePanel(connector))
        return QStringLiteral("built-in screen");
    static const std::pair<const char*, const char*> kinds[] = {
        {"HDMI", "HDMI screen"}, {"DP", "DisplayPort screen"}, {"DisplayPort", "DisplayPort screen"},
        {"DVI", "DVI screen"},   {"VGA", "VGA screen"},        {"USB-C", "USB-C screen"},
        {"Virtual", "virtual screen"}};
    // The prefix is compared without regard to case, so "HDMI-A-1" and "hdmi-1" both become "HDMI
    // screen". A connector with no known prefix ends up as plain "screen".
    for (const auto& [prefix, description] : kinds)
        if (connector.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return QString::fromLatin1(description);
    return QStringLiteral("screen");
}

QRect QtScreens::pixelFrame(const QRect& geometry, qreal devicePixelRatio)
{
    // A geometry of 1440 x 900 at (2880, 0) with ratio 2 becomes 2880 x 1800 at the same (2880,
    // 0).
    return {geometry.topLeft(),
            QSize(qRound(geometry.width() * devicePixelRatio), qRound(geometry.height() * devicePixelRatio))};
}

std::vector<ScreenInfo> QtScreens::list() const
{
    std::vector<ScreenInfo> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    // Qt reports no primary screen when it has none at all, hence the test; the loop skips the
    // primary to avoid listing it twice.
    if (primary)
        result.push_back(describe(primary, outputs_));
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            result.push_back(describe(screen, outputs_));
    return result;
}

// Given in Qt's coordinates, like ScreenInfo::frame, and not in the server's pixels.
QPointF QtScreens::pointer() const { return QCursor::pos(); }

