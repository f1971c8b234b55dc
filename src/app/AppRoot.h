#pragma once

#include <QStringList>

#include <memory>

// The one place that builds Peeklid: the real platform services first, then
// the components in the order they depend on each other, torn down in reverse
// (so the watcher stops before the cover and the activity store go). Every
// shared() accessor reaches what this built, for as long as it lives.
class AppRoot {
public:
    // Needs the running application object.
    AppRoot(QString socket, QString identity);
    ~AppRoot();

    AppRoot(const AppRoot&) = delete;
    AppRoot& operator=(const AppRoot&) = delete;

    // Launches: the delegate's start-up sequence, then the URLs this launch
    // was started with, as if they arrived afterwards.
    void launch(const QStringList& urls);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};
