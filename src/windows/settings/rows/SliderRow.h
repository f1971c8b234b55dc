#pragma once

#include <QWidget>

class QLabel;
class QSlider;

// A titled slider over whole percentages in fixed steps, with the value shown
// beside it. Only the user's moves are announced.
class SliderRow final : public QWidget {
    Q_OBJECT
public:
    // `valueWidth`: the least width of the value text, in pixels.
    SliderRow(const QString& title, int minimum, int maximum, int step, int valueWidth, QWidget* parent = nullptr);

    // Shows a stored value: the slider at the nearest step, the text exact.
    void setValue(int value);

    QSlider* slider() const { return slider_; }
    QLabel* valueText() const { return value_; }

    // A slider value as a whole setting, halves away from zero.
    static int whole(double value);

signals:
    void moved(double value);

private:
    int minimum_;
    int step_;
    QSlider* slider_;
    QLabel* value_;
};
