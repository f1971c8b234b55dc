#pragma once

#include <QWidget>

class Caption;
class QVBoxLayout;

// One group of the settings form: its header, a panel holding the rows one
// under the other, and a caption as footer (none while its text is empty).
class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString& header, QWidget* parent = nullptr);

    // Adds a row at the bottom of the panel; the section owns it from then on.
    void addRow(QWidget* row);
    void setFooter(const QString& text);
    Caption* footer() const { return footer_; }

private:
    QVBoxLayout* rows_;
    Caption* footer_;
};
