#include "app/buttons/BubblePanel.h"

#include "app/buttons/BubbleView.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRadialGradient>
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
                           Qt::NoDropShadowWindowHint),
      side_(int(std::lround(size)))
{
    setWindowTitle(QStringLiteral("Peeklid button"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // The application is never active, yet the tooltip should show.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(side_, side_);
    // See-through from the start, whatever runs now: the window's kind is fixed
    // when it is made, and a compositor may arrive later.
    setAttribute(Qt::WA_TranslucentBackground);

    fade_ = new QPropertyAnimation(this, "windowOpacity", this);
    move_ = new QPropertyAnimation(this, "pos", this);
    move_->setDuration(int(std::lround(moveSeconds * 1000)));
    move_->setEasingCurve(easeOut());

    button_ = new BubbleView(this, side_, idleAlpha, animate, queue);
    setCompositing(compositing);
    setOpacity(1);
    button_->rest();
}

BubblePanel::~BubblePanel() = default;

QRectF BubblePanel::frame() const
{
    const QPoint window = move_->state() == QAbstractAnimation::Running ? move_->endValue().toPoint() : pos();
    return QRectF(window + QPoint(shadow_, shadow_), QSizeF(side_, side_));
}

void BubblePanel::moveTo(QPoint origin, bool animated)
{
    move_->stop();
    const QPoint window = origin - QPoint(shadow_, shadow_);
    if (!animated || window == pos()) {
        move(window);
        return;
    }
    move_->setStartValue(pos());
    move_->setEndValue(window);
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
    const int shadow = compositing ? shadowReach : 0;
    if (shadow != shadow_) {
        // A glide under way ends at its goal: the window's size changes under it.
        const QPoint circle = frame().topLeft().toPoint();
        move_->stop();
        shadow_ = shadow;
        setFixedSize(side_ + 2 * shadow_, side_ + 2 * shadow_);
        button_->move(shadow_, shadow_);
        move(circle - QPoint(shadow_, shadow_));
    }
    if (compositing)
        clearMask();
    else
        setMask(QRegion(rect().adjusted(1, 1, -1, -1), QRegion::Ellipse));
}

void BubblePanel::paintEvent(QPaintEvent*)
{
    if (!shadow_)
        return;
    // A soft dark ring, a little lower than the circle, as if lit from above;
    // it fades out within its reach so the window's corners stay clear.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = side_ / 2.0;
    const QPointF centre = QRectF(rect()).center() + QPointF(0, 1);
    const double outer = radius + shadow_ - 1;
    QRadialGradient shade(centre, outer);
    const double inner = (radius - 2) / outer;
    shade.setColorAt(0, QColor(0, 0, 0, 90));
    shade.setColorAt(inner, QColor(0, 0, 0, 90));
    shade.setColorAt(inner + (1 - inner) * 0.4, QColor(0, 0, 0, 35));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(centre, outer, outer);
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
