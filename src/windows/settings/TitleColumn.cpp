/*
 * Stacks a wrapping title over a caption in a column without margins; both are children of the
 * column and are deleted with it.
 */
#include "windows/settings/TitleColumn.h"

#include "windows/settings/Caption.h"

#include <QLabel>
#include <QVBoxLayout>

TitleColumn::TitleColumn(const QString& title, const QString& caption, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    title_ = new QLabel(title, this);
    title_->setWordWrap(true);
    caption_ = new Caption(caption, this);
    column->addWidget(title_);
    column->addWidget(caption_);
}
