#pragma once

#include <QWidget>

class Caption;
class QGridLayout;
class QLabel;

// A title with controls at the trailing edge of its line, and a caption under
// both that wraps across the whole row, so the controls never squeeze it.
class TitledRow final : public QWidget {
    Q_OBJECT
public:
    TitledRow(const QString& title, const QString& caption, QWidget* parent = nullptr);

    // Adds a control after the ones already there; the row owns it from then on.
    void addControl(QWidget* control);

    QLabel* title() const { return title_; }
    Caption* caption() const { return caption_; }

private:
    QGridLayout* grid_;
    QLabel* title_;
    Caption* caption_;
    int controls_ = 0;
};
