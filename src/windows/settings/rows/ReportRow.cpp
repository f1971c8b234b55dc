#include "windows/settings/rows/ReportRow.h"

#include "windows/settings/rows/TitledRow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPushButton>

ReportRow::ReportRow(std::function<void(ReportPeriod)> save, QWidget* parent) : QWidget(parent), save_(std::move(save))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new TitledRow(
        QStringLiteral("Activity report"),
        QStringLiteral("How many people passed, looked and were blurred, by day and hour, as a PDF. Numbers only."),
        this));
    // The choice and the button on a line of their own: the longest period
    // is too wide to share the title's line with a large font.
    auto* controls = new QHBoxLayout;
    periods_ = new QComboBox(this);
    periods_->setObjectName(QStringLiteral("reportPeriod"));
    periods_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    periods_->setAccessibleName(QStringLiteral("Report period"));
    for (ReportPeriod period : ReportPeriodInfo::all)
        periods_->addItem(ReportPeriodInfo::title(period), QVariant::fromValue(int(period)));
    periods_->setCurrentIndex(int(ReportPeriod::week));
    auto* savePdf = new QPushButton(QStringLiteral("Save PDF\u2026"), this);
    savePdf->setObjectName(QStringLiteral("saveReport"));
    controls->addStretch(1);
    controls->addWidget(periods_);
    controls->addWidget(savePdf);
    layout->addLayout(controls);
    // The period as it is at the moment of the click.
    connect(savePdf, &QPushButton::clicked, this, [this] { save_(period()); });
}

ReportPeriod ReportRow::period() const { return ReportPeriod(periods_->currentData().toInt()); }
