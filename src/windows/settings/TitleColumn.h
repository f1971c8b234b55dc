#pragma once

#include <QWidget>

class Caption;
class QLabel;

// A title with a caption under it, as the label of a row whose control sits
// at the trailing edge.
class TitleColumn final : public QWidget {
    Q_OBJECT
public:
    TitleColumn(const QString& title, const QString& caption, QWidget* parent = nullptr);

    QLabel* title() const { return title_; }
    Caption* caption() const { return caption_; }

private:
    QLabel* title_;
    Caption* caption_;
};
