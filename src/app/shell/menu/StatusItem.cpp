#include "app/shell/menu/StatusItem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

StatusItem::StatusItem(bool trayIcon)
{
    if (!trayIcon)
        return;
    tray_ = std::make_unique<QSystemTrayIcon>();
    connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            // The tray does not pass the modifiers on; ask the display server.
            emit clicked(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
            break;
        case QSystemTrayIcon::Context: emit clicked(true); break;
        default: break;
        }
    });
}

StatusItem::~StatusItem() = default;

void StatusItem::setBlurred(bool blurred)
{
    const bool first = symbol_.isEmpty();
    symbol_ = blurred ? QStringLiteral("eye") : QStringLiteral("eye.slash");
    description_ = blurred ? QStringLiteral("Show the screen") : QStringLiteral("Blur the screen");
    if (!tray_)
        return;
    tray_->setIcon(icon(!blurred));
    tray_->setToolTip(toolTip());
    if (first)
        tray_->show();
}

void StatusItem::setWatchNote(const QString& note)
{
    if (note == watchNote_)
        return;
    watchNote_ = note;
    if (tray_ && !symbol_.isEmpty())
        tray_->setToolTip(toolTip());
}

void StatusItem::showMessage(const QString& title, const QString& text)
{
    if (tray_)
        tray_->showMessage(title, text, QSystemTrayIcon::Warning);
}

QString StatusItem::toolTip() const
{
    QString text = QString::fromLatin1(hint) + QLatin1Char('\n') + description_;
    if (!watchNote_.isEmpty())
        text += QLatin1Char('\n') + watchNote_;
    return text;
}

void StatusItem::popUp(QMenu* menu)
{
    // Deleted on the next turn of the loop, after the chosen action has run.
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(QCursor::pos());
}

QIcon StatusItem::icon(bool slashed)
{
    // Trays on X11 show the picture as it is, on panels of any colour, and do
    // not say which: a light eye with a dark outline and a dark pupil reads on
    // dark and light panels alike.
    const QColor light(0xf4, 0xf5, 0xf7);
    const QColor dark(0x14, 0x16, 0x1a);
    constexpr double rim = 2.2;
    QPainterPath almond;
    almond.moveTo(2.5, 16);
    almond.cubicTo(8, 6, 24, 6, 29.5, 16);
    almond.cubicTo(24, 26, 8, 26, 2.5, 16);
    almond.closeSubpath();
    const QPointF centre(16, 16);
    constexpr double pupil = 4.4;
    const QLineF slash(QPointF(6, 4.5), QPointF(26, 27.5));

    QIcon result;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        p.setPen(QPen(dark, rim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(light);
        p.drawPath(almond);
        p.setPen(Qt::NoPen);
        p.setBrush(dark);
        p.drawEllipse(centre, pupil, pupil);
        if (slashed) {
            // Light on a wider dark stroke, which also cuts a gap into the eye
            // so the slash stays readable at small sizes.
            p.setPen(QPen(dark, 2 * rim + 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(slash);
            p.setPen(QPen(light, 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(slash);
        }
        p.end();
        result.addPixmap(pixmap);
    }
    return result;
}
