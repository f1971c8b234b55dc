/*
 * Builds the frame shared by the settings groups: a column of bold header, panel and footer
 * caption. Subclasses fill the panel through addRow, in call order from top to bottom, and may
 * replace the footer text at any time.
 */
#include "windows/settings/sections/FormSection.h"

#include "windows/settings/rows/Caption.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

FormSection::FormSection(const QString& header, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* title = new QLabel(header, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setContentsMargins(4, 0, 0, 0);
    column->addWidget(title);

    // The rows sit on the base colour, set off from the window like a card.
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setBackgroundRole(QPalette::Base);
    panel->setAutoFillBackground(true);
    rows_ = new QVBoxLayout(panel);
    rows_->setContentsMargins(12, 10, 12, 10);
    rows_->setSpacing(10);
    column->addWidget(panel);

    footer_ = new Caption({}, this);
    footer_->setContentsMargins(4, 0, 4, 0);
    // Starts hidden to match its empty text; setFooter shows it with the first text that isn't
    // empty.
    footer_->hide();
    column->addWidget(footer_);
}

// The layout makes the row a child of the panel, whatever parent it was created with.
void FormSection::addRow(QWidget* row) { rows_->addWidget(row); }

void FormSection::setFooter(const QString& text)
{
    footer_->setText(text);
    footer_->setVisible(!text.isEmpty());
}
