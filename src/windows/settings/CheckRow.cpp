/*
 * Stacks a checkbox over an optional caption and passes the box's clicks on as the row's own
 * signal.
 */
#include "windows/settings/CheckRow.h"

#include "windows/settings/Caption.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

CheckRow::CheckRow(const QString& title, const QString& caption, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    box_ = new QCheckBox(title, this);
    column->addWidget(box_);
    connect(box_, &QCheckBox::clicked, this, &CheckRow::clicked);
    if (caption.isEmpty())
        return;
    caption_ = new Caption(caption, this);
    // Under the title, not under the box.
    const int indent =
        style()->pixelMetric(QStyle::PM_IndicatorWidth) + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    // With an indicator 16 wide and a label spacing of 6, the caption starts at 22.
    caption_->setContentsMargins(indent, 0, 0, 0);
    column->addWidget(caption_);
}

void CheckRow::setChecked(bool checked)
{
    // Mutes the box until the method returns, which also holds back `toggled` from code connected
    // through box().
    const QSignalBlocker quiet(box_);
    box_->setChecked(checked);
}
