/*
 * Offers a choice of periods and a button that hands the chosen one to the function given at
 * construction.
 */
#include "windows/settings/ReportRow.h"

#include "windows/settings/TitleColumn.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

// `save` must hold a function: the click calls it without a check, and an empty std::function
// throws.
ReportRow::ReportRow(std::function<void(ReportPeriod)> save, QWidget* parent) : QWidget(parent), save_(std::move(save))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new TitleColumn(
        QStringLiteral("Activity report"),
        QStringLiteral("How many people passed, looked and were blurred, by day and hour, as a PDF. Numbers only."),
        this);
    periods_ = new QComboBox(this);
    periods_->setObjectName(QStringLiteral("reportPeriod"));
    periods_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    periods_->setAccessibleName(QStringLiteral("Report period"));
    // Each entry carries its period's number as item data, which period() turns back into the
    // enum.
    for (ReportPeriod period : ReportPeriodInfo::all)
        periods_->addItem(ReportPeriodInfo::title(period), QVariant::fromValue(int(period)));
    // Uses the enum's number as a list index, so `week` must stand in ReportPeriodInfo::all at the
    // position equal to its value.
    periods_->setCurrentIndex(int(ReportPeriod::week));
    auto* savePdf = new QPushButton(QStringLiteral("Save PDF\u2026"), this);
    savePdf->setObjectName(QStringLiteral("saveReport"));
    row->addWidget(label, 1);
    row->addWidget(periods_, 0, Qt::AlignTop);
    row->addWidget(savePdf, 0, Qt::AlignTop);
    // The period as it is at the moment of the click.
    connect(savePdf, &QPushButton::clicked, this, [this] { save_(period()); });
}

// Goes by the entry's data and not its index, so the order of the list doesn't matter here.
ReportPeriod ReportRow::period() const { return ReportPeriod(periods_->currentData().toInt()); }
