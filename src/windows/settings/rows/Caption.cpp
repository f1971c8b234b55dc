#include "windows/settings/rows/Caption.h"

#include <QApplication>
#include <QEvent>

namespace {

// The size of caption text against the form's text.
constexpr double kCaptionScale = 0.85;

QColor mix(const QColor& a, const QColor& b, double amountOfA)
{
    return QColor::fromRgbF(float(a.redF() * amountOfA + b.redF() * (1 - amountOfA)),
                            float(a.greenF() * amountOfA + b.greenF() * (1 - amountOfA)),
                            float(a.blueF() * amountOfA + b.blueF() * (1 - amountOfA)));
}

bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightnessF() < 0.5; }

} // namespace

Caption::Caption(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    // Labels on a panel would draw in the panel's text colour otherwise.
    setForegroundRole(QPalette::WindowText);
    QFont small = font();
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * kCaptionScale);
    else
        small.setPixelSize(std::max(8, int(small.pixelSize() * kCaptionScale)));
    setFont(small);
    applyTone();
}

void Caption::setTone(Tone tone)
{
    if (tone == tone_)
        return;
    tone_ = tone;
    applyTone();
}

QColor Caption::colour(Tone tone, const QPalette& palette)
{
    const bool dark = isDark(palette);
    switch (tone) {
    case Tone::dimmed: return mix(palette.color(QPalette::WindowText), palette.color(QPalette::Window), 0.6);
    case Tone::red: return dark ? QColor(255, 120, 110) : QColor(196, 36, 36);
    case Tone::green: return dark ? QColor(110, 205, 120) : QColor(28, 128, 52);
    }
    return palette.color(QPalette::WindowText);
}

void Caption::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) && !applying_)
        applyTone();
}

void Caption::applyTone()
{
    // The palette around the caption, not its own: that one carries our colour.
    const QPalette around = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    const QColor colour = Caption::colour(tone_, around);
    // Only the text colour is set here, so every other role keeps following
    // the surroundings and a theme change reaches changeEvent().
    QPalette own;
    own.setColor(QPalette::Active, QPalette::WindowText, colour);
    own.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    own.setColor(QPalette::Disabled, QPalette::WindowText, mix(colour, around.color(QPalette::Window), 0.55));
    applying_ = true;
    setPalette(own);
    applying_ = false;
}
