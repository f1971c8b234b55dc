#pragma once

#include <QString>

#include <functional>

// Opens a file in the desktop's default application for it (xdg-open). The
// opener only fails after it started, when it finds no application or the
// application fails, so the outcome arrives later: `failed` runs on the main
// loop when nothing could open the file, and never otherwise.
class DocumentOpener {
public:
    static void open(const QString& path, std::function<void()> failed);
};
