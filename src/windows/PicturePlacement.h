#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <optional>

// Where the camera picture sits in a view: the largest rectangle of the
// picture's aspect centred in the view's bounds (black bands beside or above
// it), shown mirrored or not. Converts between video coordinates (0…1, origin
// at the bottom left of the un-mirrored picture, y up) and the view's own
// (y down), so the picture, the boxes over it and the clicks on them agree.
class PicturePlacement {
public:
    // `aspect`: the picture's width over its height; a bad one counts as 16:9.
    PicturePlacement(const QRectF& bounds, double aspect, bool mirrored);

    const QRectF& picture() const { return picture_; }
    bool mirrored() const { return mirrored_; }

    QPointF toView(const QPointF& video) const;
    QRectF toView(const QRectF& videoBox) const;
    // None outside the picture (in a band, or outside the view).
    std::optional<QPointF> toVideo(const QPointF& view) const;

    // For painting the un-mirrored picture into picture(): the mirror image
    // about the picture's middle when mirrored, else nothing.
    QTransform mirror() const;

private:
    QRectF picture_;
    bool mirrored_;
};
