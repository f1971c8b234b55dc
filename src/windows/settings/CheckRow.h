#pragma once

#include <QWidget>

class Caption;
class QCheckBox;

// A checkbox with its title and, under the title, an optional caption. While
// the row is disabled both are greyed out and the box keeps its value.
class CheckRow final : public QWidget {
    Q_OBJECT
public:
    CheckRow(const QString& title, const QString& caption = {}, QWidget* parent = nullptr);

    QCheckBox* box() const { return box_; }
    // None when the row was made without a caption.
    Caption* caption() const { return caption_; }

    // Sets the box without announcing it: only the user's clicks are heard.
    void setChecked(bool checked);

signals:
    // The user ticked or unticked the box.
    void clicked(bool checked);

private:
    QCheckBox* box_;
    Caption* caption_ = nullptr;
};
