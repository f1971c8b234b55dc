#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>

class QMenu;
class QSystemTrayIcon;

// The icon in the system tray: an eye while screens are blurred, an eye with a
// slash while none is. Drawn here, light inside a dark outline, so it reads on
// dark and light panels.
class StatusItem final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* hint = "Peeklid: click to blur or show the screen, right-click for the menu";

    // Without a tray icon the item only keeps its state (tests).
    explicit StatusItem(bool trayIcon);
    ~StatusItem() override;

    void setBlurred(bool blurred);
    // A line for the tooltip on why watching does not run; empty for none.
    void setWatchNote(const QString& note);
    const QString& watchNote() const { return watchNote_; }
    // A message balloon from the tray icon, for desktops without notifications.
    void showMessage(const QString& title, const QString& text);
    // "eye" or "eye.slash".
    const QString& symbol() const { return symbol_; }
    // What a click would do, for screen readers and the tooltip.
    const QString& description() const { return description_; }
    QString toolTip() const;

    // Opens a menu at the pointer and deletes it once it closes.
    static void popUp(QMenu* menu);
    // The drawn icon for a symbol.
    static QIcon icon(bool slashed);

signals:
    // A click: `context` for a right click or a click with Ctrl held.
    void clicked(bool context);

private:
    std::unique_ptr<QSystemTrayIcon> tray_;
    QString symbol_;
    QString description_;
    QString watchNote_;
};
