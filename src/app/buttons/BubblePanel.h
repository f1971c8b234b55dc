#pragma once

#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <optional>

class BubbleView;
class QPropertyAnimation;
class Queue;

// The small window of one floating button: round, frameless, outside the
// window manager's control (override-redirect), never focused or activated,
// kept above the cover windows by its owner. Main thread only.
class BubblePanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr double moveSeconds = 0.16;
    // How far the soft shadow reaches past the circle, where a compositor runs.
    static constexpr int shadowReach = 7;

    // size: the diameter. idleAlpha: the opacity when idle (0.2...1).
    // animate: whether opacity changes are animated. compositing: whether
    // windows can be see-through here (see setCompositing). The idle wait runs
    // on `queue`.
    BubblePanel(double size, double idleAlpha, bool animate, bool compositing, Queue& queue);
    ~BubblePanel() override;

    BubbleView* button() const { return button_; }

    // The screen the button belongs to; none for the roaming button.
    std::optional<uint32_t> home() const { return home_; }
    void setHome(std::optional<uint32_t> home) { home_ = home; }

    // Where the button's circle is, or where it is gliding to. The window may
    // be larger, by the room its shadow takes.
    QRectF frame() const;
    // The top-left corner of the circle's square now.
    QPoint origin() const { return pos() + QPoint(shadow_, shadow_); }
    // Moves the circle's top-left corner, gliding with ease-out when animated.
    void moveTo(QPoint origin, bool animated);
    // Brings the button to the front without activating anything.
    void orderFront();
    // Hides it; the caller releases it.
    void orderOut();

    // With a compositor the corners around the circle are see-through and the
    // window paints a soft shadow around it; without one they would show black,
    // so a shape mask cuts the window round instead, with no shadow. Follows the
    // compositor as it comes and goes; the circle stays where it is.
    void setCompositing(bool compositing);
    bool shaped() const { return !mask().isEmpty(); }
    bool castsShadow() const { return shadow_ > 0; }

    void setOpacity(double opacity);
    void fadeTo(double opacity, double seconds);
    // The running fade and glide, if any (tests jump them to their end).
    QPropertyAnimation* fadeAnimation() const { return fade_; }
    QPropertyAnimation* moveAnimation() const { return move_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const int side_;
    // The room around the circle for its shadow: shadowReach or 0.
    int shadow_ = 0;
    BubbleView* button_;
    std::optional<uint32_t> home_;
    QPropertyAnimation* fade_;
    QPropertyAnimation* move_;
};
