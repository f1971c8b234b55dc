/*
 * Holds a list that is rebuilt whole, at construction and each time the screens report a change.
 */
#include "windows/settings/ScreensModel.h"

#include "platform/screens/Screens.h"

#include <algorithm>

ScreensModel::ScreensModel(Screens& screens, QObject* parent) : QObject(parent), screens_(screens)
{
    // Nobody can be connected to `changed` yet, so an owner reads items() itself after
    // construction.
    refresh();
    connect(&screens_, &Screens::changed, this, &ScreensModel::refresh);
}

bool ScreensModel::contains(uint32_t id) const
{
    return std::any_of(items_.begin(), items_.end(), [id](const Item& item) { return item.id == id; });
}

void ScreensModel::refresh()
{
    const std::vector<ScreenInfo> screens = screens_.list();
    std::vector<Item> items;
    for (size_t i = 0; i < screens.size(); ++i) {
        const ScreenInfo& screen = screens[i];
        // A screen without an id is left out but still counts in `i`: if the system's first screen
        // has none, no entry gets the tray's mark.
        if (!screen.displayID)
            continue;
        // Only the system's first screen carries the mark.
        const bool first = i == 0;
        Item item;
        item.id = *screen.displayID;
        item.shortName = screen.name;
        item.name = screen.name + QStringLiteral(" (") + QString::number(int(screen.frame.width())) + QChar(0x00D7) +
                    QString::number(int(screen.frame.height())) +
                    (first ? QStringLiteral(", with the tray") : QString()) + QLatin1Char(')');
        items.push_back(std::move(item));
    }
    // The new list is in place before the signal, so listeners read it from items(). The signal
    // goes out even when nothing differs.
    items_ = std::move(items);
    emit changed();
}
