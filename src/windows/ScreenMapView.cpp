/*
 * Draws the screens, the camera and the look dots from copies of the map and the faces. The
 * setters replace a copy and ask for a repaint only when the new value differs. Painting then
 * calls the static layout(), which works out the positions from its arguments alone, and draws the
 * dots last so that they lie over the screens and the camera.
 */
#include "windows/ScreenMapView.h"

#include "windows/FaceOverlay.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr double kSideInset = 8;
constexpr double kEndInset = 22;
// The camera sits at height 0: the drawing reaches at least this far above it.
constexpr double kLeastTop = 0.03;
constexpr double kScreenRadius = 4;
constexpr double kScreenLine = 1.5;
constexpr double kNameLift = 6;
constexpr double kCameraDot = 7;
constexpr double kLookDot = 14;
constexpr double kDotLine = 1.5;

// Takes amountOfA of each channel from `a` and the rest from `b`: black text at 0.6 on a white
// window gives a grey of 0.4. Alpha is dropped, so the result is opaque.
QColor mix(const QColor& a, const QColor& b, double amountOfA)
{
    return QColor::fromRgbF(float(a.redF() * amountOfA + b.redF() * (1 - amountOfA)),
                            float(a.greenF() * amountOfA + b.greenF() * (1 - amountOfA)),
                            float(a.blueF() * amountOfA + b.blueF() * (1 - amountOfA)));
}

// Sized in pixels, the unit of the drawing's other measures, and not in points, which would vary
// with the screen's resolution.
QFont pixelFont(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

} // namespace

ScreenMapView::ScreenMapView(QWidget* parent) : QWidget(parent) {}

void ScreenMapView::setMap(const ScreenMap& map)
{
    if (map == map_)
        return;
    map_ = map;
    update();
}

void ScreenMapView::setFaces(const std::vector<WatchFace>& faces)
{
    if (faces == faces_)
        return;
    faces_ = faces;
    update();
}

ScreenMapView::Layout ScreenMapView::layout(const ScreenMap& map, const std::vector<WatchFace>& faces,
                                            const QRectF& bounds)
{
    Layout out;
    // Leaving here also keeps the extents and divisions below from running with no screen to
    // measure.
    if (map.screens.empty())
        return out;
    const double left = map.left();
    const double right = map.right();
    const double bottom = map.bottom();
    const double top = std::max(map.top(), kLeastTop);
    const QRectF inner = bounds.adjusted(kSideInset, kEndInset, -kSideInset, -kEndInset);
    // One scale serves both directions, so the screens keep their proportions. An inner area of
    // 672×86 and a map 1.2 m wide and 0.38 m high allow 560 and about 226 points per metre; the
    // smaller one fits both ways.
    const double s = std::min(inner.height() / (top - bottom), inner.width() / (right - left));
    // Metres to the view, whose y grows down: the map's middle at the inner middle.
    const double middleX = (left + right) / 2;
    const double middleY = (bottom + top) / 2;
    const auto toView = [&](double x, double y) {
        return QPointF(inner.center().x() + s * (x - middleX), inner.center().y() - s * (y - middleY));
    };
    out.scale = s;
    for (const ScreenMap::Screen& screen : map.screens)
        out.screens.emplace_back(toView(screen.rect.minX(), screen.rect.maxY()),
                                 toView(screen.rect.maxX(), screen.rect.minY()));
    out.camera = toView(0, 0);
    for (const WatchFace& face : faces) {
        if (face.role == WatchFace::Role::you || !face.aim)
            continue;
        // A look far beyond the screens stays visible at the edge. In a view 688 wide, with the
        // map's middle at 0 and 226 points per metre, an aim of 2 m would land at 796 and is held
        // at 680. Only x comes from the aim; the height is fixed.
        const double x = std::clamp(toView(*face.aim, 0).x(), bounds.left() + kSideInset, bounds.right() - kSideInset);
        out.dots.push_back({QPointF(x, inner.center().y()), face.role});
    }
    return out;
}

void ScreenMapView::paintEvent(QPaintEvent*)
{
    const Layout drawn = layout();
    if (drawn.screens.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QColor text = colours.color(QPalette::WindowText);
    const QColor window = colours.color(QPalette::Window);

    painter.setFont(pixelFont(11));
    // layout() adds one rectangle per screen in the map's order, so the same index finds the
    // screen's name in map_.
    for (size_t i = 0; i < drawn.screens.size(); ++i) {
        const QRectF& screen = drawn.screens[i];
        painter.setPen(QPen(colours.color(QPalette::Mid), kScreenLine));
        painter.setBrush(colours.color(QPalette::Base));
        painter.drawRoundedRect(screen, kScreenRadius, kScreenRadius);
        // The outline and the name share the painter's one pen, so both colours are set again for
        // each screen.
        painter.setPen(mix(text, window, 0.6));
        const QRectF nameArea(screen.left(), screen.top(), screen.width(), screen.height() - kNameLift);
        const QString name =
            painter.fontMetrics().elidedText(map_.screens[i].name, Qt::ElideRight, int(screen.width()) - 4);
        painter.drawText(nameArea, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, name);
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(text);
    painter.drawEllipse(drawn.camera, kCameraDot / 2, kCameraDot / 2);
    painter.setFont(pixelFont(10));
    painter.setPen(mix(text, window, 0.4));
    // The text position is its baseline: lifting it by the descent puts the lowest parts of the
    // letters level with the camera. The 6 to the right clears the dot's radius of 3.5.
    painter.drawText(drawn.camera + QPointF(6, -painter.fontMetrics().descent()), QStringLiteral("camera"));

    for (const Layout::Dot& dot : drawn.dots) {
        painter.setPen(QPen(Qt::white, kDotLine));
        painter.setBrush(FaceOverlay::colour(dot.role));
        painter.drawEllipse(dot.centre, kLookDot / 2, kLookDot / 2);
    }
}
