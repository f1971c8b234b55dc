/*
 * Paints the button and turns mouse and accessibility input into the callbacks onClick, onMenu and
 * onMoved. A left press records where the pointer and panel were, moves past a threshold drag the
 * panel, and the release reports either a move or a click. Around that, wake and rest drive the
 * panel's opacity: rest starts a delayed fade, and a generation counter makes outdated waits
 * harmless. A callback may destroy the view, so a QPointer is checked before the view is used
 * again.
 */
#include "app/buttons/BubbleView.h"

#include "app/buttons/BubblePanel.h"
#include "platform/timing/Queue.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace {

// Assistive tools see the button as a button they can press.
class BubbleAccessible final : public QAccessibleWidget {
public:
    explicit BubbleAccessible(BubbleView* view) : QAccessibleWidget(view, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            static_cast<BubbleView*>(widget())->press();
    }
};

// Null for other classes lets Qt go on to its remaining accessibility factories.
QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    if (className == QLatin1String("BubbleView"))
        if (auto* view = qobject_cast<BubbleView*>(object))
            return new BubbleAccessible(view);
    return nullptr;
}

struct Face {
    QColor fill;
    bool open; // an open eye; crossed out otherwise
};

Face faceFor(bool blurred)
{
    if (blurred)
        return {QColor(74, 85, 200), true};
    QColor fill(28, 32, 41);
    fill.setAlphaF(0.9f);
    return {fill, false};
}

// The eye, centred on the origin, for a button of width w.
void drawEye(QPainter& p, double w, const Face& face)
{
    // Line width grows with the button, 2.42 at w = 44, and is held to at least 1.
    const double pen = std::max(1.0, 0.055 * w);
    const double halfWidth = 0.25 * w;
    const double lid = 0.22 * w; // control-point height of each lid
    QPainterPath eye;
    eye.moveTo(-halfWidth, 0);
    // With both control points at the same height, the curve reaches three quarters of it: at w =
    // 44, lid is 9.68 and the eye rises 7.26 above its centre.
    eye.cubicTo(-halfWidth * 0.5, -lid, halfWidth * 0.5, -lid, halfWidth, 0);
    eye.cubicTo(halfWidth * 0.5, lid, -halfWidth * 0.5, lid, -halfWidth, 0);
    p.setPen(QPen(Qt::white, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(eye);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, 0), 0.075 * w, 0.075 * w);
    if (face.open)
        return;
    const QPointF from(-0.2 * w, -0.2 * w);
    const QPointF to(0.2 * w, 0.2 * w);
    // A gap in the fill colour first, so the slash stands clear of the eye.
    QColor gap = face.fill;
    // The dark fill is slightly see-through; at that alpha the white eye would show through the
    // gap.
    gap.setAlphaF(1.0f);
    p.setPen(QPen(gap, pen * 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    p.setPen(QPen(Qt::white, pen, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
}

}

BubbleView::BubbleView(BubblePanel* panel, double size, double idleAlpha, bool animate, Queue& queue)
    : QWidget(panel), panel_(panel), queue_(queue), idleAlpha_(idleAlpha), animate_(animate)
{
    // A static initialiser, so the factory is installed once, by the first button made.
    static const bool factoryInstalled = (QAccessible::installFactory(accessibleFor), true);
    (void)factoryInstalled;
    setGeometry(0, 0, int(std::lround(size)), int(std::lround(size)));
    setFocusPolicy(Qt::NoFocus);
    describe();
}

QString BubbleView::toolTipText(bool blurred)
{
    return blurred ? QStringLiteral("Show the screen (Ctrl+Alt+Super+B)")
                   : QStringLiteral("Blur the screen (Ctrl+Alt+Super+B). Drag to move, right-click for more.");
}

QString BubbleView::labelText(bool blurred)
{
    return blurred ? QStringLiteral("Show the screen") : QStringLiteral("Blur the screen");
}

void BubbleView::setBlurred(bool blurred)
{
    blurred_ = blurred;
    update();
    describe();
}

void BubbleView::describe()
{
    setToolTip(toolTipText(blurred_));
    setAccessibleName(labelText(blurred_));
    // Skips building the event when no assistive tool is in use.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void BubbleView::wake()
{
    // Outdates a wait already queued; setOpacity then stops a fade already running.
    ++idleGeneration_;
    panel_->setOpacity(1);
}

void BubbleView::rest()
{
    // Bumped before the early return too, so an older wait is dropped even when no new one starts.
    // If two rests make the count 6 and then 7, the first wait wakes holding 6 and does nothing.
    ++idleGeneration_;
    if (blurred_ || hovering_)
        return;
    queue_.after(idleDelay, [self = QPointer<BubbleView>(this), generation = idleGeneration_] {
        if (self && self->idleGeneration_ == generation)
            self->fadeOut();
    });
}

void BubbleView::fadeOut()
{
    // Checked again because setBlurred changes the flag without outdating a queued wait.
    if (blurred_ || hovering_)
        return;
    panel_->fadeTo(idleAlpha_, animate_ ? fadeSeconds : 0);
}

void BubbleView::press()
{
    const QPointer<BubbleView> self(this);
    wake();
    onClick();
    if (self)
        rest();
}

void BubbleView::paintEvent(QPaintEvent*)
{
    const Face face = faceFor(blurred_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The one-pixel inset leaves room for the ring, whose pen reaches half a pixel past the
    // circle.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(face.fill);
    p.drawEllipse(circle);
    QColor ring(Qt::white);
    ring.setAlphaF(0.3f);
    p.setPen(QPen(ring, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    p.translate(QRectF(rect()).center());
    drawEye(p, width(), face);
}

void BubbleView::mousePressEvent(QMouseEvent* event)
{
    const QPointer<BubbleView> self(this);
    if (event->button() == Qt::RightButton) {
        // Gives up a left press in progress, so its release is not taken as a click.
        pressed_ = false;
        wake();
        onMenu(event, this);
        if (self)
            rest();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        // The release of this press belongs to the menu, never a click.
        pressed_ = false;
        menuPress_ = true;
        onMenu(event, this);
        return;
    }
    wake();
    pressed_ = true;
    menuPress_ = false;
    dragging_ = false;
    // Global coordinates, since the view itself moves with the panel during a drag.
    downMouse_ = event->globalPosition();
    downOrigin_ = panel_->origin();
}

void BubbleView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_)
        return;
    // Measured from the press rather than the last event, so rounding errors do not add up over a
    // long drag.
    const QPointF moved = event->globalPosition() - downMouse_;
    if (!dragging_) {
        // A move of (2, 2) is 2.83 long and still a click; (3, 1) is 3.16 and starts a drag. Once
        // dragging, the test is skipped, so the button can be brought back to its start.
        if (std::hypot(moved.x(), moved.y()) <= dragDistance)
            return;
        dragging_ = true;
    }
    panel_->moveTo(downOrigin_ + moved.toPoint(), false);
}

void BubbleView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointer<BubbleView> self(this);
    // The press flags are cleared before the callbacks run, as the view may be gone after them.
    const bool wasPressed = std::exchange(pressed_, false);
    menuPress_ = false;
    if (dragging_) {
        dragging_ = false;
        onMoved();
    } else if (wasPressed && !(event->modifiers() & Qt::ControlModifier)) {
        // The click may remove this very button: touch nothing of it afterwards
        // unless it is still there.
        onClick();
    }
    if (self)
        rest();
}

void BubbleView::enterEvent(QEnterEvent*)
{
    hovering_ = true;
    wake();
}

void BubbleView::leaveEvent(QEvent*)
{
    // Cleared before rest, which starts no wait while the pointer is over the button.
    hovering_ = false;
    rest();
}
