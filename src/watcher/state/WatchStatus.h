#pragma once

#include <QString>

// The camera's state as both windows show it; compared by case and payload.
struct WatchStatus {
    enum class Case { watching, failed, off, starting, noAccess, noCamera };

    Case kind = Case::off;
    // The camera's name while watching; the reason of a failure.
    QString detail;

    static WatchStatus watching(QString cameraName) { return {Case::watching, std::move(cameraName)}; }
    static WatchStatus failed(QString reason) { return {Case::failed, std::move(reason)}; }
    static WatchStatus off() { return {Case::off, {}}; }
    static WatchStatus starting() { return {Case::starting, {}}; }
    static WatchStatus noAccess() { return {Case::noAccess, {}}; }
    static WatchStatus noCamera() { return {Case::noCamera, {}}; }

    // The display text.
    QString text() const;

    bool operator==(const WatchStatus&) const = default;
};
