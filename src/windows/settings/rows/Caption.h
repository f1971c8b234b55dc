#pragma once

#include <QLabel>

// Small text under a control or a section. Its colour comes from the palette
// it sits in (dimmed, or red or green for a status), worked out again whenever
// that palette changes, so it reads on light and dark themes alike.
class Caption final : public QLabel {
    Q_OBJECT
public:
    enum class Tone { dimmed, red, green };

    explicit Caption(const QString& text = {}, QWidget* parent = nullptr);

    Tone tone() const { return tone_; }
    void setTone(Tone tone);

    // The colour of a tone on a palette's window colour.
    static QColor colour(Tone tone, const QPalette& palette);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTone();

    Tone tone_ = Tone::dimmed;
    bool applying_ = false;
};
