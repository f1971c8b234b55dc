#include "app/shell/StatusItem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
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

QString StatusItem::toolTip() const { return QString::fromLatin1(hint) + QLatin1Char('\n') + description_; }

void StatusItem::popUp(QMenu* menu)
{
    // Deleted on the next turn of the loop, after the chosen action has run.
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(QCursor::pos());
}

QIcon StatusItem::icon(bool slashed)
{
    QIcon result;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        // One colour, the theme's text colour, like the tray's symbolic icons.
        const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
        // The lids: two arcs meeting at the corners of the eye.
        QPainterPath lids;
        lids.moveTo(3, 16);
        lids.cubicTo(8, 7, 24, 7, 29, 16);
        lids.cubicTo(24, 25, 8, 25, 3, 16);
        p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(lids);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(16, 16), 4.6, 4.6);
        if (slashed) {
            // A gap around the slash keeps it readable at small sizes.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.setPen(QPen(Qt::transparent, 5.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5, 4), QPointF(27, 28));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5, 4), QPointF(27, 28));
        }
        p.end();
        result.addPixmap(pixmap);
    }
    result.setIsMask(true);
    return result;
}
