#pragma once

#include <QLabel>

// A one-line label that ends in "…" when its text is wider than the label,
// rather than being cut off; text() stays the whole text.
class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
