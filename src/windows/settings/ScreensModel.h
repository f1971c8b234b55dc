#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

class Screens;

// The connected screens as the settings window lists them, in the system's
// order (the primary screen first), kept up to date as screens come and go.
class ScreensModel final : public QObject {
    Q_OBJECT
public:
    struct Item {
        uint32_t id = 0;
        // "DP-1 (1920×1080, with the tray)": the size in logical pixels, and
        // the tray's mark on the first screen only.
        QString name;
        QString shortName;

        bool operator==(const Item&) const = default;
    };

    explicit ScreensModel(Screens& screens, QObject* parent = nullptr);

    const std::vector<Item>& items() const { return items_; }
    bool contains(uint32_t id) const;

    // Reads the screens again and announces the new list.
    void refresh();

signals:
    void changed();

private:
    Screens& screens_;
    std::vector<Item> items_;
};
