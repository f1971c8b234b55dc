#pragma once

#include <QWidget>

class Caption;
class QCheckBox;
class QLabel;

// A checkbox with its title beside it and, under the title, an optional
// caption. The title wraps like the caption, so a long one never widens the
// form, and a click on it ticks the box. While the row is disabled all three
// are greyed out and the box keeps its value.
class CheckRow final : public QWidget {
    Q_OBJECT
public:
    CheckRow(const QString& title, const QString& caption = {}, QWidget* parent = nullptr);

    QCheckBox* box() const { return box_; }
    QLabel* title() const { return title_; }
    // None when the row was made without a caption.
    Caption* caption() const { return caption_; }

    // Sets the box without announcing it: only the user's clicks are heard.
    void setChecked(bool checked);

signals:
    // The user ticked or unticked the box.
    void clicked(bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* box_;
    QLabel* title_;
    Caption* caption_ = nullptr;
};
