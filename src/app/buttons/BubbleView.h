#pragma once

#include <QPointF>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <functional>

class BubblePanel;
class QMouseEvent;
class Queue;

// The round face of a floating button. Draws the button, tells a click from a
// drag, moves its panel while dragged, asks for the context menu on a right
// click or a control-click, and fades its panel after a few idle seconds. Knows
// nothing of screens or settings. Main thread only.
class BubbleView final : public QWidget {
    Q_OBJECT
public:
    // A press that moves the pointer further than this becomes a drag.
    static constexpr double dragDistance = 3;
    static constexpr double idleDelay = 2.5;
    static constexpr double fadeSeconds = 0.3;

    // Made by BubblePanel only.
    BubbleView(BubblePanel* panel, double size, double idleAlpha, bool animate, Queue& queue);

    std::function<void()> onClick = [] {};
    std::function<void(QMouseEvent* event, BubbleView* view)> onMenu = [](QMouseEvent*, BubbleView*) {};
    std::function<void()> onMoved = [] {};

    bool blurred() const { return blurred_; }
    // Marks the button's screens blurred or shown; redraws and re-describes it.
    void setBlurred(bool blurred);
    bool hovering() const { return hovering_; }
    bool dragging() const { return dragging_; }
    double idleAlpha() const { return idleAlpha_; }
    bool animate() const { return animate_; }

    // Tooltip, accessible name and description from the blurred state.
    void describe();
    // Full opacity now, and no pending fade.
    void wake();
    // Starts the idle wait again, unless blurred or hovered.
    void rest();
    // What an assistive tool's press does: the same as a click.
    void press();

    static QString toolTipText(bool blurred);
    static QString labelText(bool blurred);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void fadeOut();

    BubblePanel* panel_;
    Queue& queue_;
    const double idleAlpha_;
    const bool animate_;
    bool blurred_ = false;
    bool hovering_ = false;
    bool pressed_ = false;
    bool menuPress_ = false;
    bool dragging_ = false;
    QPointF downMouse_;
    QPoint downOrigin_;
    // Bumped by every wake and rest, so an older idle wait does nothing.
    uint64_t idleGeneration_ = 0;
};
