#pragma once

#include "watcher/setup/ScreenMap.h"
#include "watcher/state/WatchFace.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <vector>

// A small drawing of the user's screens as the user faces them, in metres
// around the camera, with the camera itself and, on a line across the middle,
// a dot where each other person's look lands along the screens.
class ScreenMapView final : public QWidget {
    Q_OBJECT
public:
    // Where everything goes in a view of some bounds.
    struct Layout {
        // The screens' rectangles, in the map's order.
        std::vector<QRectF> screens;
        QPointF camera;
        struct Dot {
            QPointF centre;
            WatchFace::Role role;
        };
        // One per other person with an aim, in the faces' order.
        std::vector<Dot> dots;
        // Points per metre.
        double scale = 0;
    };

    explicit ScreenMapView(QWidget* parent = nullptr);

    void setMap(const ScreenMap& map);
    void setFaces(const std::vector<WatchFace>& faces);

    // Nothing at all for a map without screens.
    static Layout layout(const ScreenMap& map, const std::vector<WatchFace>& faces, const QRectF& bounds);
    Layout layout() const { return layout(map_, faces_, rect()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScreenMap map_;
    std::vector<WatchFace> faces_;
};
