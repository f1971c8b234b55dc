/*
 * Translates between percentages and slider positions, where position 0 is the minimum and each
 * position adds one step. A move is only announced: the value text changes in setValue(), so the
 * owner has to store the value and call back.
 */
#include "windows/settings/rows/SliderRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

SliderRow::SliderRow(const QString& title, int minimum, int maximum, int step, int valueWidth, QWidget* parent)
    : QWidget(parent),
      minimum_(minimum),
      step_(step)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(title, this);
    // The slider runs over step numbers, so every position is a step.
    slider_ = new QSlider(Qt::Horizontal, this);
    // The division drops any remainder: 10 to 200 in steps of 15 gives positions 0 to 12, which
    // ends at 190.
    slider_->setRange(0, (maximum - minimum) / step);
    // A page is about ten percentage points but at least one position: step 1 gives 10, step 20
    // gives 1.
    slider_->setPageStep(std::max(1, 10 / step));
    label->setBuddy(slider_);
    value_ = new QLabel(this);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for the widest value, so the slider does not jump as digits change.
    value_->setMinimumWidth(std::max(valueWidth, value_->fontMetrics().horizontalAdvance(QStringLiteral("200%")) + 4));
    row->addWidget(label);
    row->addWidget(slider_, 1);
    row->addWidget(value_);
    connect(slider_, &QSlider::valueChanged, this,
            [this](int position) { emit moved(double(minimum_ + position * step_)); });
}

void SliderRow::setValue(int value)
{
    const QSignalBlocker quiet(slider_);
    // With minimum 10 and step 5, a value of 23 lands on position 3, which stands for 25, while
    // the text still reads 23%.
    slider_->setValue(int(std::lround(double(value - minimum_) / step_)));
    value_->setText(QString::number(value) + QLatin1Char('%'));
}

int SliderRow::whole(double value) { return int(std::lround(value)); }
