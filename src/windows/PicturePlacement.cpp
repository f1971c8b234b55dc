/*
 * Fits the picture into the bounds once, in the constructor; each conversion then scales against
 * that stored rectangle, turning y over and, when mirrored, x as well.
 */
#include "windows/PicturePlacement.h"

#include <cmath>

PicturePlacement::PicturePlacement(const QRectF& bounds, double aspect, bool mirrored) : mirrored_(mirrored)
{
    if (!std::isfinite(aspect) || aspect <= 0)
        aspect = 16.0 / 9.0;
    // Full width is tried first, full height when that is too tall. At 16:9, bounds of 720×300
    // would need a height of 405, so the picture becomes about 533×300.
    QSizeF size(bounds.width(), bounds.width() / aspect);
    if (size.height() > bounds.height())
        size = QSizeF(bounds.height() * aspect, bounds.height());
    picture_ = QRectF(QPointF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2), size);
}

QPointF PicturePlacement::toView(const QPointF& video) const
{
    const double x = mirrored_ ? 1 - video.x() : video.x();
    return {picture_.left() + x * picture_.width(), picture_.top() + (1 - video.y()) * picture_.height()};
}

QRectF PicturePlacement::toView(const QRectF& videoBox) const
{
    // Video boxes keep their bottom-left corner in (x, y).
    const double left = mirrored_ ? 1 - (videoBox.x() + videoBox.width()) : videoBox.x();
    // The upper edge in video is y plus height: y 0.5 and height 0.3 give a top at 0.2 of the
    // picture.
    const double top = 1 - (videoBox.y() + videoBox.height());
    return {picture_.left() + left * picture_.width(), picture_.top() + top * picture_.height(),
            videoBox.width() * picture_.width(), videoBox.height() * picture_.height()};
}

std::optional<QPointF> PicturePlacement::toVideo(const QPointF& view) const
{
    // The empty check comes first because the lines below divide by the width and height.
    if (picture_.isEmpty() || view.x() < picture_.left() || view.x() > picture_.right() ||
        view.y() < picture_.top() || view.y() > picture_.bottom())
        return std::nullopt;
    const double x = (view.x() - picture_.left()) / picture_.width();
    const double y = 1 - (view.y() - picture_.top()) / picture_.height();
    return QPointF(mirrored_ ? 1 - x : x, y);
}

QTransform PicturePlacement::mirror() const
{
    if (!mirrored_)
        return {};
    const double middle = picture_.center().x();
    // Maps x to 2 * middle - x: with the middle at 360, 100 goes to 620.
    return QTransform(-1, 0, 0, 1, 2 * middle, 0);
}
