/*
 * Polls for camera frames by timer while the widget is visible and paints the latest one.
 * showEvent() starts the timer and asks for frames, hideEvent() undoes both, and in between
 * takeFrame() fills the picture that paintEvent() draws.
 */
#include "windows/CameraPreview.h"

#include "watcher/PreviewFrames.h"
#include "windows/PicturePlacement.h"

#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

// When the screen reports no rate.
constexpr double kUsualRefreshRate = 60;

} // namespace

CameraPreview::CameraPreview(PreviewFrames& frames, QWidget* parent) : QWidget(parent), frames_(frames)
{
    // Qt no longer erases the widget before painting, so paintEvent() must cover all of it, hence
    // its black fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&timer_, &QTimer::timeout, this, &CameraPreview::takeFrame);
}

void CameraPreview::setMirrored(bool mirrored)
{
    if (mirrored == mirrored_)
        return;
    mirrored_ = mirrored;
    update();
}

void CameraPreview::takeFrame()
{
    // Never more pixels than the view shows.
    const int maxWidth = int(std::ceil(width() * devicePixelRatioF()));
    if (frames_.takeNewest(picture_, maxWidth))
        update();
}

void CameraPreview::clear()
{
    if (picture_.isNull())
        return;
    picture_ = QImage();
    update();
}

void CameraPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Also keeps the aspect ratio below from dividing by a null picture's height of 0.
    if (picture_.isNull())
        return;
    const PicturePlacement placement(rect(), double(picture_.width()) / picture_.height(), mirrored_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(placement.mirror());
    painter.drawImage(placement.picture(), picture_);
}

void CameraPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const double rate = screen() && screen()->refreshRate() >= 1 ? screen()->refreshRate() : kUsualRefreshRate;
    // Rounded up, as the timer takes whole milliseconds and should not outpace the screen: 60 Hz
    // gives 16.67, so 17.
    timer_.start(int(std::ceil(1000 / rate)));
    frames_.setWanted(true);
}

void CameraPreview::hideEvent(QHideEvent* event)
{
    frames_.setWanted(false);
    timer_.stop();
    // The next showing starts black rather than with an old picture.
    picture_ = QImage();
    QWidget::hideEvent(event);
}
