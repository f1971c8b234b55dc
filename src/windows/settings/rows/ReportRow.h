#pragma once

#include "activity/report/ReportPeriod.h"

#include <QWidget>

#include <functional>

class QComboBox;

// The activity report: a period and "Save PDF…". The period is not stored:
// it starts at the last seven days and keeps the user's pick while the
// window lives, which is as long as Peeklid runs.
class ReportRow final : public QWidget {
    Q_OBJECT
public:
    ReportRow(std::function<void(ReportPeriod)> save, QWidget* parent = nullptr);

    ReportPeriod period() const;
    QComboBox* periods() const { return periods_; }

private:
    std::function<void(ReportPeriod)> save_;
    QComboBox* periods_;
};
