/*
 * Routes clicks on the box and on its title through the same QCheckBox::clicked signal, which the
 * row passes on as its own; setChecked() bypasses that path.
 */
#include "windows/settings/rows/CheckRow.h"

#include "windows/settings/rows/Caption.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>

CheckRow::CheckRow(const QString& title, const QString& caption, QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    box_ = new QCheckBox(this);
    box_->setAccessibleName(title);
    title_ = new QLabel(title, this);
    title_->setWordWrap(true);
    title_->setTextFormat(Qt::PlainText);
    title_->installEventFilter(this);
    grid->addWidget(box_, 0, 0, Qt::AlignTop);
    grid->addWidget(title_, 0, 1);
    grid->setColumnStretch(1, 1);
    connect(box_, &QCheckBox::clicked, this, &CheckRow::clicked);
    if (caption.isEmpty())
        return;
    caption_ = new Caption(caption, this);
    grid->addWidget(caption_, 1, 1);
}

void CheckRow::setChecked(bool checked)
{
    // QCheckBox::clicked does not follow setChecked() anyway; the blocker also silences toggled()
    // for code that listens to box() directly.
    const QSignalBlocker quiet(box_);
    box_->setChecked(checked);
}

bool CheckRow::eventFilter(QObject* watched, QEvent* event)
{
    // The title is part of the box's label: a click on it is a click on the box.
    if (watched == title_ && event->type() == QEvent::MouseButtonRelease && isEnabled() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        title_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        // click() flips the box and emits clicked(), just as a click on the box would. A release
        // outside the title's rectangle does not get here, so dragging off the title cancels the
        // click.
        box_->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
