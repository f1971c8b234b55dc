#include "app/buttons/BubblePanel.h"

#include "app/buttons/BubbleView.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QRegion>

#include <cmath>

namespace {

// Ease-out: quick start, gentle stop.
QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

}

BubblePanel::BubblePanel(double size, double idleAlpha, bool animate, bool compositing, Queue& queue)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint)
{
    const int side = int(std::lround(size));
    setWindowTitle(QStringLiteral("Peeklid button"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // The application is never active, yet the tooltip should show.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(side, side);
    // See-through from the start, whatever runs now: the window's kind is fixed
    // when it is made, and a compositor may arrive later.
    setAttribute(Qt::WA_TranslucentBackground);
    setCompositing(compositing);

    fade_ = new QPropertyAnimation(this, "windowOpacity", this);
    move_ = new QPropertyAnimation(this, "pos", this);
    move_->setDuration(int(std::lround(moveSeconds * 1000)));
    move_->setEasingCurve(easeOut());

    button_ = new BubbleView(this, side, idleAlpha, animate, queue);
    setOpacity(1);
    button_->rest();
}

BubblePanel::~BubblePanel() = default;

QRectF BubblePanel::frame() const
{
    const QPoint origin = move_->state() == QAbstractAnimation::Running ? move_->endValue().toPoint() : pos();
    return QRectF(origin, QSizeF(size()));
}

void BubblePanel::moveTo(QPoint origin, bool animated)
{
    move_->stop();
    if (!animated || origin == pos()) {
        move(origin);
        return;
    }
    move_->setStartValue(pos());
    move_->setEndValue(origin);
    move_->start();
}

void BubblePanel::orderFront()
{
    if (!isVisible())
        show();
    raise();
}

void BubblePanel::orderOut()
{
    move_->stop();
    fade_->stop();
    hide();
}

void BubblePanel::setCompositing(bool compositing)
{
    if (compositing)
        clearMask();
    else
        setMask(QRegion(rect().adjusted(1, 1, -1, -1), QRegion::Ellipse));
}

void BubblePanel::setOpacity(double opacity)
{
    fade_->stop();
    setWindowOpacity(opacity);
}

void BubblePanel::fadeTo(double opacity, double seconds)
{
    fade_->stop();
    if (seconds <= 0 || windowOpacity() == opacity) {
        setWindowOpacity(opacity);
        return;
    }
    fade_->setDuration(int(std::lround(seconds * 1000)));
    fade_->setStartValue(windowOpacity());
    fade_->setEndValue(opacity);
    fade_->start();
}
