/*
 * Builds both texts afresh from the state passed in and keeps nothing between calls.
 */
#include "windows/WatchTestTexts.h"

#include "watcher/state/WatcherState.h"

#include <QStringList>

#include <algorithm>

QString WatchTestTexts::status(const WatcherState& watcher, bool watchOn)
{
    QString text = watcher.status().text();
    // A stopped camera's format would only mislead.
    if (watcher.status().kind != WatchStatus::Case::watching)
        return text;
    if (!watcher.view().isEmpty())
        text += QStringLiteral(" (") + watcher.view() + QLatin1Char(')');
    // Each face whose role isn't `you` counts, whatever else it is: the user and two more faces
    // give "2 other people".
    const auto others = std::count_if(watcher.faces().begin(), watcher.faces().end(),
                                      [](const WatchFace& face) { return face.role != WatchFace::Role::you; });
    if (others == 0)
        text += QStringLiteral(" \u00B7 nobody else in view");
    else if (others == 1)
        text += QStringLiteral(" \u00B7 1 other person");
    else
        text += QStringLiteral(" \u00B7 ") + QString::number(others) + QStringLiteral(" other people");
    // `watchOn` changes only the wording here; the look itself is reported either way.
    if (watcher.someoneLooking())
        text += watchOn ? QStringLiteral(" \u00B7 someone is looking: screens blurred")
                        : QStringLiteral(" \u00B7 someone is looking (the setting is off, so no blur)");
    return text;
}

QString WatchTestTexts::cards(const std::vector<WatchFace>& faces)
{
    if (faces.empty())
        return QStringLiteral("Nobody in view.");
    std::vector<const WatchFace*> byId;
    byId.reserve(faces.size());
    for (const WatchFace& face : faces)
        byId.push_back(&face);
    // Sorting pointers leaves the caller's faces in their order and copies no cards. Faces with
    // equal ids keep the order they came in.
    std::stable_sort(byId.begin(), byId.end(), [](const WatchFace* a, const WatchFace* b) { return a->id < b->id; });
    QStringList lines;
    for (const WatchFace* face : byId) {
        // The cut comes after the sort, so the lowest ids stay: of ten faces, the two with the
        // highest ids get no line.
        if (lines.size() == cardLines)
            break;
        lines << face->card;
    }
    return lines.join(QLatin1Char('\n'));
}
