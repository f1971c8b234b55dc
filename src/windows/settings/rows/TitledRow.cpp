/*
 * Keeps the title in column 0 of a grid and gives each added control the next column, widening the
 * caption's span to match.
 */
#include "windows/settings/rows/TitledRow.h"

#include "windows/settings/rows/Caption.h"

#include <QGridLayout>
#include <QLabel>

TitledRow::TitledRow(const QString& title, const QString& caption, QWidget* parent) : QWidget(parent)
{
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(2);
    title_ = new QLabel(title, this);
    title_->setWordWrap(true);
    caption_ = new Caption(caption, this);
    grid_->addWidget(title_, 0, 0);
    grid_->setColumnStretch(0, 1);
    grid_->addWidget(caption_, 1, 0);
}

void TitledRow::addControl(QWidget* control)
{
    control->setParent(this);
    grid_->addWidget(control, 0, ++controls_);
    // The caption runs under the controls too.
    grid_->removeWidget(caption_);
    // After the first control the caption spans two columns, after the second three. It has to
    // leave the layout first because a grid item's span cannot be changed in place.
    grid_->addWidget(caption_, 1, 0, 1, controls_ + 1);
}
